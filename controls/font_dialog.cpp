/*
 * Translates fonts between a design, Qt and the font chooser. RunFontDialog wraps the chooser in
 * FontForDialog and FontFromDialog, while DialogFontOf and DesignFontOf convert the design's own
 * font type.
 */
#include "controls/font_dialog.h"

#include <QFontInfo>
#include <algorithm>

#include "platform/dialogs/message_dlg.h"

QFont FontForDialog(const QFont& font) {
  QFont shown = font;
  shown.setFamilies({QFontInfo(font).family()});
  return shown;
}

QFont FontFromDialog(const QFont& start, const QFont& chosen) {
  if (chosen.family() != FontForDialog(start).family()) return chosen;
  QFont kept = chosen;
  kept.setFamilies({start.family()});
  return kept;
}

std::optional<QFont> RunFontDialog(const QFont& start, QWidget* parent) {
  const std::optional<QFont> chosen = dialogs::Chooser().Font(parent, FontForDialog(start));
  if (!chosen) return std::nullopt;
  return FontFromDialog(start, *chosen);
}

QFont DialogFontOf(const canvas::Font& font) {
  QFont shown(font.Name);
  if (font.Size > 0) shown.setPointSize(std::min(font.Size, kMaxDialogPointSize));
  shown.setBold(font.Style & canvas::fsBold);
  shown.setItalic(font.Style & canvas::fsItalic);
  shown.setUnderline(font.Style & canvas::fsUnderline);
  shown.setStrikeOut(font.Style & canvas::fsStrikeOut);
  return shown;
}

canvas::Font DesignFontOf(const QFont& chosen, const canvas::Font& start) {
  canvas::Font font = start;
  font.Name = chosen.family();
  // A start size of 500 is shown as 400; answering 400 keeps 500, answering 24 gives 24.
  // pointSize() is -1 for a font sized in pixels, which also keeps start's size.
  if (chosen.pointSize() > 0 && chosen.pointSize() != DialogFontOf(start).pointSize())
    font.Size = chosen.pointSize();
  font.Style = static_cast<uint8_t>((chosen.bold() ? canvas::fsBold : 0) |
                                    (chosen.italic() ? canvas::fsItalic : 0) |
                                    (chosen.underline() ? canvas::fsUnderline : 0) |
                                    (chosen.strikeOut() ? canvas::fsStrikeOut : 0));
  return font;
}
