#pragma once
// Pictures of the picture dialogs for the screenshot program: image_effects.png (an effect
// previewed), picture_resize.png and large_picture.png in folder, and the same with the suffix
// "_<theme>" for every further theme named. Needs a running QApplication; answers the number
// of pictures written.
#include <QString>
#include <QStringList>

int WritePictureScreenshots(const QString& folder, const QStringList& extraThemes = {});
