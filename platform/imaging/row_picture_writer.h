#pragma once
// A picture file written from bands of rows, top to bottom, for pictures made as they are
// written (an enlargement far beyond what fits in memory twice). PNG and JPEG files take the
// rows as they come, so the whole picture never sits in memory; the other formats collect the
// rows and write the picture at the end (the picture's pixel limit applies to them). Nothing
// replaces an existing file before Commit, and a writer dropped before Commit leaves it as it
// was.
#include <QImage>
#include <QString>
#include <memory>

namespace imaging {

// Whether the format code's files are written row band by row band (PNG, JPEG).
bool WritesRowsAsTheyCome(int formatCode);

class TRowPictureWriter {
 public:
  // A picture of Width x Height at Dpi in the format of FormatCode. AppendPage: a TIFF picture
  // becomes a further page of the file (a missing file becomes a one-page TIFF). Throws
  // EImageError when the size is refused.
  TRowPictureWriter(const QString& fileName, int formatCode, int width, int height, double dpi,
                    bool appendPage = false);
  ~TRowPictureWriter();
  TRowPictureWriter(const TRowPictureWriter&) = delete;
  TRowPictureWriter& operator=(const TRowPictureWriter&) = delete;

  // The next rows (Format_BGR888, the picture's width). Throws EImageError.
  void Write(const QImage& rows);
  // Checks that every row came and puts the file in place. Throws EImageError.
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace imaging
