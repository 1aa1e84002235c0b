#pragma once
// The layout of the last rendering of a rich text, kept until the text or the zoom changes.
#include <QTextLayout>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_reader.h"

namespace richtext {

struct TRichText::RenderCache {
  using Backgrounds = TRichText::Backgrounds;
  QByteArray key;   // the RTF of the text laid out
  uint64_t lastUse = 0;
  int width = -1;
  int percent = -1;
  Backgrounds backgrounds = Backgrounds::Paint;
  // shift: how far the line's text sits below its top (room for a tall picture, or exact
  // line spacing); pictures: the range of `pictures` drawn on the line.
  struct Line { int layout; int index; int top; int height; int shift; int firstPicture; int pictureCount; };
  struct Picture { RtfPicturePtr picture; QRectF rect; };   // rect relative to the text's origin
  std::vector<std::unique_ptr<QTextLayout>> layouts;
  std::vector<Line> lines;
  std::vector<Picture> pictures;
  int height = 0;        // of the lines laid out so far
  int nextBlock = 0;     // the first paragraph not laid out yet
  bool complete = false;
};

}  // namespace richtext
