#include "controls/font_dialog.h"

#include <QFontInfo>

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
