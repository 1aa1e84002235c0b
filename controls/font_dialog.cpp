#include "controls/font_dialog.h"

#include <QFontDialog>
#include <QFontInfo>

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
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, FontForDialog(start), parent);
  if (!ok) return std::nullopt;
  return FontFromDialog(start, chosen);
}
