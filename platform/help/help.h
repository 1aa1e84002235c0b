#pragma once
// The program's help: HTML pages in the program folder's "help" folder, one per window or
// topic, found by help context number through "help/contexts.txt" (lines "<number> <page>" or
// "<number> <page>#<section>"; '#' at a line's start or after a blank starts a comment). Context 0, or a number without a page, shows the contents page
// "index.html". One help window serves the whole program; it follows links between the pages
// and reads nothing but regular files of the help folder. Asked from a modal window, it belongs
// to that window so that it can be used while the window is open.
#include <QByteArray>
#include <QMap>
#include <QString>

#include "platform/base/html_limits.h"

class QWidget;

namespace help {

// The help folder (program folder + "help/").
QString HelpFolder();

// The context map of the help folder, read once and kept; damaged lines are skipped.
QMap<int, QString> ContextPages(const QString& folder = HelpFolder());

// The page a context opens (with its "#section" when it names one): its mapped page when that
// file exists, else "index.html".
QString PageForContext(int context, const QString& folder = HelpFolder());

// Opens (or raises) the help window at the page of context.
void ShowHelp(int context);

// Closes the help window (the program's last window closes).
void CloseHelp();

// What a help page may be: at most this size, its elements and tables nested within these
// html::kDefaultPageLimits as the layout's HTML parser nests them (deeper nesting would exhaust
// the stack while the page is laid out, and every table around a cell multiplies the layout's
// time).
inline constexpr qint64 kMaxHelpPageBytes = 1024 * 1024;
inline constexpr qint64 kMaxHelpResourceBytes = 8 * 1024 * 1024;
bool HelpPageWithinLimits(const QByteArray& html);

// The open help window, or nullptr (tests).
QWidget* HelpWindow();
// The page the help window shows, with "#section" when it shows one (tests).
QString ShownPage();

// Replaces the help window (tests): the context is handed to hook instead.
void SetHelpHook(void (*hook)(int context));

}  // namespace help
