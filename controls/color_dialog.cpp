/*
 * Converts the start colour to Qt's type for the chooser and the answer back; cancelling stays
 * nothing.
 */
#include "controls/color_dialog.h"

#include <QColor>

#include "platform/dialogs/message_dlg.h"

std::optional<canvas::TColor> RunColorDialog(canvas::TColor start, QWidget* parent) {
  const std::optional<QColor> chosen = dialogs::Chooser().Color(parent, canvas::ToQColor(start));
  if (!chosen) return std::nullopt;
  return canvas::FromQColor(*chosen);
}
