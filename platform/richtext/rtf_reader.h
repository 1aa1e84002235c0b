#pragma once
// Reader for RTF as Windows rich-edit controls write it, and for the RTF that other programs
// put on the clipboard. The input is untrusted: group depth is capped, numbers are clamped,
// \bin data is skipped within the input, and truncated or unbalanced input ends the text where
// it stops. A zero byte ends the RTF. Embedded pictures are read within caps of size and
// count, and hex or binary data that runs past the input ends the picture there.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/richtext/rich_format.h"

class QTextDocument;

namespace richtext {

struct RtfRun {
  QString text;   // no '\n' or '\r'; a line break inside a paragraph is U+2028
  RunFormat format;
  RtfPicturePtr picture;   // set: the run is one picture, its text one U+FFFC
};

struct RtfParagraph {
  ParaAlignment alignment = ParaAlignment::Left;
  ParaFormat format;
  std::vector<RtfRun> runs;
  RunFormat markFormat;   // the format of the paragraph mark (gives an empty line its height)
};

struct RtfContent {
  bool isRtf = false;     // false: the input was not RTF and was taken as plain text
  int codePage = 1252;    // the document's ANSI code page (\ansicpg)
  std::vector<RtfParagraph> paragraphs;   // never empty
};

// Where the RTF document group "{\rtf" starts: after leading blanks, or within the first few
// bytes (some writers put a stray byte in front); -1 when the bytes are not RTF. A zero byte
// ends the search.
qsizetype RtfStart(const QByteArray& bytes);

// Reads RTF. Input that is not RTF becomes plain text (code page 1252, line ends as paragraph
// breaks) in defaultFormat. Never fails: what cannot be read is left out.
RtfContent ReadRtf(const QByteArray& bytes, const RunFormat& defaultFormat = RunFormat());

// Plain text into paragraphs (CR LF, CR or LF end a paragraph), all in one format.
RtfContent PlainTextContent(const QString& text, const RunFormat& format, ParaAlignment alignment);

// Replaces the whole content of doc.
void FillDocument(QTextDocument& doc, const RtfContent& content);

}  // namespace richtext
