#pragma once
// Pictures of the contents-list windows ("Select Drive", the contents-list editor with a sample
// list), the picture properties dialog on a sample picture, the grid tool and the print
// preview with design's first layout page printed, for the screenshot program. Each in English
// and Serbian (suffix "_en", "_sr") and in the themes "Vista" and "Dark" (the Dark ones end in
// "_dark"). design is the sample design the preview prints (its front). Needs a running
// QApplication; answers the number of pictures written.
#include <QString>

class TCDLabel;

int WriteFormScreenshots(const QString& folder, TCDLabel& design);
