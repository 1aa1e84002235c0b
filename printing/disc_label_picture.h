#pragma once
// The disc label as a picture for a disc-labelling drive: the disc's bounding square at 600
// dots per inch, without bleed, written as a 24-bit BMP.
#include <QString>

class TCDLabel;
class TPrintProgress;

// The resolution the drive's launcher expects.
inline constexpr int kDiscLabelDpi = 600;

// Renders the design's disc at kDiscLabelDpi (its white margin and bleed left out, so the
// picture is the disc's diameter square) and writes it to file as a BMP stating that
// resolution. With progress, shows it ("Exporting...", two steps) and stops when it is
// cancelled: false then, and no file is left. The design is left as it was. Throws
// imaging::EImageError when the file cannot be written, std::runtime_error when the picture
// cannot be made.
bool WriteDiscLabelPicture(TCDLabel& label, const QString& file, TPrintProgress* progress = nullptr);
