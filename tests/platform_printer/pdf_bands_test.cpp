// Large pictures go into the PDF spool in bands of rows: the page holds the same pixels at the
// same places as with the picture drawn whole, and a picture drawn at two places is stored once.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cstring>
#include <map>
#include <vector>
#include <QTemporaryDir>
#include <memory>

#include "platform/printer/pdf_job.h"
#include "platform/printer/printer.h"

using namespace printer;

namespace {

// A picture whose every row differs, in a 24-bit or 32-bit format.
QImage Detailed(int w, int h, QImage::Format format) {
  QImage im(w, h, QImage::Format_RGB32);
  uint32_t seed = 99;
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(im.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      line[x] = qRgb((x + (seed >> 29)) & 255, (y * 3) & 255, ((x ^ y) + (seed >> 30)) & 255);
    }
  }
  return im.convertToFormat(format);
}

// The places the picture is printed at: whole twice, then a part of it.
std::vector<std::pair<QPoint, QRect>> Places(const QImage& picture) {
  const QRect part(17, 301, picture.width() - 40, picture.height() - 350);
  return {{{30, 40}, picture.rect()},
          {{50, 60 + picture.height()}, picture.rect()},
          {{60, 80 + 2 * picture.height()}, part}};
}

// Prints the picture at its places, banded or drawn whole.
QByteArray Print(const QImage& picture, bool whole, const QString& file) {
  auto printer = TPrinter::PdfFile();
  printer->OutputFileName = file;
  auto job = printer->NewJob();
  auto* pdf = dynamic_cast<TPdfJobDevice*>(job.get());
  EXPECT_NE(pdf, nullptr);
  job->BeginDoc();
  for (const auto& [at, source] : Places(picture)) {
    if (whole)
      pdf->TPainterPrintDevice::DrawPicture(at, picture, source);
    else
      job->DrawPicture(at, picture, source);
  }
  job->EndDoc();
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// The page as the spool file holds it: every picture of the PDF (RGB, 8 bits, deflated) put at
// the place the page's drawing puts it ("1 0 0 1 X Y cm" then "W 0 0 -H 0 H cm /ImN Do", in
// printer pixels), on a white page of `area`.
QImage PagePictures(const QByteArray& pdf, QSize area, int* pictureCount) {
  std::map<int, QImage> images;
  QByteArray content;
  const QRegularExpression objects(QStringLiteral(R"((\d+) 0 obj\s*<<((?:(?!endobj).)*?)>>\s*stream\r?\n)"),
                                   QRegularExpression::DotMatchesEverythingOption);
  const QString text = QString::fromLatin1(pdf);
  for (auto it = objects.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString dict = m.captured(2);
    const qsizetype start = m.capturedEnd(0);
    const QByteArray raw = pdf.mid(start, pdf.indexOf("endstream", start) - start);
    const auto number = [&dict](const char* key) {
      const QRegularExpressionMatch v =
          QRegularExpression(QStringLiteral("/%1 (\\d+)").arg(QLatin1String(key))).match(dict);
      return v.hasMatch() ? v.captured(1).toInt() : 0;
    };
    if (!dict.contains(QLatin1String("/FlateDecode"))) continue;
    const int w = number("Width"), h = number("Height");
    const qsizetype expected = dict.contains(QLatin1String("/Image")) ? qsizetype(w) * h * 3 : 64 << 20;
    QByteArray prefixed(4, '\0');
    prefixed[0] = char(expected >> 24);
    prefixed[1] = char(expected >> 16);
    prefixed[2] = char(expected >> 8);
    prefixed[3] = char(expected);
    const QByteArray data = qUncompress(prefixed + raw);
    if (!dict.contains(QLatin1String("/Image"))) {
      if (data.contains(" Do")) content = data;
      continue;
    }
    EXPECT_EQ(data.size(), expected) << "picture " << m.captured(1).toStdString();
    QImage im(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h && data.size() == expected; ++y)
      std::memcpy(im.scanLine(y), data.constData() + qsizetype(y) * w * 3, size_t(w) * 3);
    images[m.captured(1).toInt()] = im;
  }
  *pictureCount = static_cast<int>(images.size());
  QImage page(area, QImage::Format_RGB32);
  page.fill(Qt::white);
  const QRegularExpression draws(
      QStringLiteral(R"(1 0 0 1 (\d+) (\d+) cm\s+(\d+) 0 0 -(\d+) 0 \d+ cm /Im(\d+)\s+Do)"));
  int drawn = 0;
  for (auto it = draws.globalMatch(QString::fromLatin1(content)); it.hasNext(); ++drawn) {
    const QRegularExpressionMatch m = it.next();
    const QImage& im = images[m.captured(5).toInt()];
    EXPECT_EQ(im.size(), QSize(m.captured(3).toInt(), m.captured(4).toInt()));
    QPainter p(&page);
    p.drawImage(QPoint(m.captured(1).toInt(), m.captured(2).toInt()), im);
  }
  EXPECT_GT(drawn, 0) << "no picture drawn on the page";
  return page;
}

TEST(PdfBands, TheBandedPictureShowsThePixelsOfTheWholeOne) {
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
    SCOPED_TRACE(format);
    // Three bands, the last one short.
    const int rows = TPdfJobDevice::BandRows(Detailed(1500, 1, format).bytesPerLine());
    const QImage picture = Detailed(1500, 2 * rows + 123, format);
    QTemporaryDir dir;
    const QByteArray banded = Print(picture, false, dir.filePath("banded.pdf"));
    const QByteArray whole = Print(picture, true, dir.filePath("whole.pdf"));

    const QSize area(1600, 3 * picture.height() + 200);
    QImage expected(area, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
      QPainter p(&expected);
      for (const auto& [at, source] : Places(picture)) p.drawImage(at, picture, source);
    }
    int bandedPictures = 0, wholePictures = 0;
    EXPECT_EQ(PagePictures(banded, area, &bandedPictures), expected);
    EXPECT_EQ(PagePictures(whole, area, &wholePictures), expected);
    // The two whole places share their bands; the part (which meets every band) is stored on
    // its own, as it was.
    EXPECT_EQ(wholePictures, 2);
    EXPECT_EQ(bandedPictures, 3 + 3);
    EXPECT_LT(banded.size(), whole.size() * 101 / 100);
  }
}

}  // namespace
