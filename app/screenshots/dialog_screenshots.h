#pragma once
// Pictures of the label properties dialog, the print layout chooser, the merge-fields editor
// and its paste question on a sample design, and the new-label wizard's pages, in English and in Serbian, for the screenshot
// program (label_properties_en.png, ..._sr.png and so on) in folder. Needs a running
// QApplication; answers the number of pictures written.
#include <QString>

int WriteDialogScreenshots(const QString& folder);
