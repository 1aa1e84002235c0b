#pragma once
// Pictures of the contents-list windows ("Select Drive", the contents-list editor with a sample
// list), the picture properties dialog on a sample picture, the grid tool and the print preview
// with the design's front printed on a layout's page (at actual size and as a whole page), for
// the screenshot program. Each in English and Serbian (suffix "_en", "_sr") and in the themes
// "Vista" and "Dark" (the Dark ones end in "_dark"). Needs a running QApplication; answers the
// number of pictures written.
#include <QString>

class TCDLabel;

int WriteFormScreenshots(const QString& folder, TCDLabel& design);
