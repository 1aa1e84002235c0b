#pragma once
// The font dialog as the program's windows run it. A font is named by family (for example a
// title in "Arial" bold) that need not be installed: the dialog opens on the installed family
// that stands in for it, in the font's own size, weight and style, and when the user leaves
// that family as it was, the font keeps its own name.
#include <QFont>
#include <optional>

#include "platform/canvas/canvas.h"

class QWidget;

// The font the dialog opens on for font: the installed family standing in for font's, with
// its size, weight and style.
QFont FontForDialog(const QFont& font);
// What the dialog's answer chosen means for start: chosen, with start's family when the user
// kept the stand-in family.
QFont FontFromDialog(const QFont& start, const QFont& chosen);
// Runs the dialog on start; nothing when the user cancelled.
std::optional<QFont> RunFontDialog(const QFont& start, QWidget* parent);

// The largest point size the dialog opens on; a design's larger font shows at it.
constexpr int kMaxDialogPointSize = 400;
// A design's font as the dialog shows it: its family, styles and size in points (at most
// kMaxDialogPointSize; without a size, the dialog's own).
QFont DialogFontOf(const canvas::Font& font);
// The design's font the dialog's answer gives for start: the chosen family and styles, and
// the chosen size unless the user left the size shown (then start's own stays); colour and
// character set stay start's.
canvas::Font DesignFontOf(const QFont& chosen, const canvas::Font& start);
