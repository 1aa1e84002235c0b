#pragma once
// A print device that records what the print routine does to it, for tests.
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/printer/dev_mode.h"
#include "platform/printer/print_device.h"
#include "printing/label_print.h"

namespace printtest {

struct TDrawnPicture {
  int Page = 0;
  QPoint At;
  QRect Source;
  QImage Picture;  // shares the routine's picture (no copy), or with takesPixels a copy
  int64_t Key = 0;  // the picture's cache key when it was drawn
  const uchar* Memory = nullptr;  // where its pixels lay when it was drawn
};

struct TDrawnOutline {
  int Page = 0;
  QPainterPath Path;
  printer::TLineStyle Style = printer::lsSolid;
};

struct TDrawnText {
  int Page = 0;
  QPoint At;
  QString Text;
};

class TRecordingDevice : public printer::TPrintDevice {
 public:
  bool IsPreview() const override { return preview; }
  printer::TDevMode* DevMode() override { return &devMode; }
  bool SupportsCopies() const override { return supportsCopies; }
  void SetCopies(int c) override { copies = c; }
  void SetTitle(const QString& t) override { title = t; }
  void BeginDoc() override {
    events << "begin";
    printing = true;
    ++page;
    ++jobs;
  }
  void NewPage() override {
    events << "page";
    ++page;
  }
  void EndDoc() override {
    events << "end";
    printing = false;
  }
  void Abort() override {
    events << "abort";
    printing = false;
  }
  bool Printing() const override { return printing; }
  int Dpi() const override { return dpi; }
  QPoint PrintingOffset() const override { return offset; }
  QSize PageSizePixels() const override { return pageSize; }
  void DrawPicture(QPoint at, const QImage& picture, const QRect& source) override {
    pictures.push_back({page, at, source, takesPixels ? picture.copy() : picture,
                        picture.cacheKey(), picture.constBits()});
  }
  void DrawOutline(const QPainterPath& path, printer::TLineStyle style) override {
    outlines.push_back({page, path, style});
  }
  void DrawText(QPoint at, const QString& text, int) override { texts.push_back({page, at, text}); }
  QSize TextExtent(const QString& text, int) override { return {8 * static_cast<int>(text.size()), 16}; }

  // Pictures of a given size (the rendered part of a kind).
  std::vector<TDrawnPicture> PicturesOfWidth(int width) const {
    std::vector<TDrawnPicture> out;
    for (const auto& p : pictures)
      if (p.Picture.width() == width) out.push_back(p);
    return out;
  }

  bool preview = false;
  // The device takes a copy of a picture's pixels when it is drawn and keeps no share of the
  // picture, as a printer's spool does.
  bool takesPixels = false;
  bool supportsCopies = true;
  int dpi = 192;
  QPoint offset;
  QSize pageSize{1587, 2245};  // A4 at 192 dpi
  printer::TDevMode devMode;
  int copies = 0;
  QString title;
  bool printing = false;
  int page = 0;  // 1-based number of the page being drawn
  int jobs = 0;
  QStringList events;
  std::vector<TDrawnPicture> pictures;
  std::vector<TDrawnOutline> outlines;
  std::vector<TDrawnText> texts;
};

// A progress window that the test cancels after a number of steps.
class TFakeProgress : public TPrintProgress {
 public:
  void Show(const QString& message, int max) override {
    shown = true;
    this->message = message;
    this->max = max;
  }
  void Step() override { ++steps; }
  bool Cancelled() override { return cancelAfter >= 0 && steps >= cancelAfter; }
  void Hide() override { hidden = true; }

  int cancelAfter = -1;
  bool shown = false;
  bool hidden = false;
  QString message;
  int max = 0;
  int steps = 0;
};

}  // namespace printtest
