#pragma once
// Pictures of the toolbox, the text editor and the shape editor on a sample design, for the
// screenshot program: toolbox_text.png, toolbox_shape.png, text_editor.png,
// text_editor_circled.png and shape_editor.png in folder. Needs a running QApplication;
// answers the number of pictures written.
#include <QString>

int WriteEditorScreenshots(const QString& folder);
