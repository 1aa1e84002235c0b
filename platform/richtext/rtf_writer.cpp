/*
 * Turns paragraphs of formatted runs into RTF bytes, and builds such paragraphs from a
 * QTextDocument or by normalising existing ones. Writing takes two passes over the content: the
 * first gathers fonts and colours, the second writes the tables and then the body, which refers to
 * table entries by position. Both passes must skip the same runs, or the body would name entries
 * that were never gathered. While writing, one buffer is shared with a record of the last
 * character format and of whether a control word still needs its delimiter.
 */
#include "platform/richtext/rtf_writer.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <utility>

#include "platform/codepage/codepage.h"

namespace richtext {

namespace {

// Whether the writer puts out anything for the character.
bool Writable(char16_t c) { return (c >= 0x20 || c == '\t') && c != 0xFFFC; }

// False for text made only of control characters other than tab, or of U+FFFC; such a run gets
// neither a format nor a font entry.
bool HasWritable(const QString& s) {
  for (QChar c : s)
    if (Writable(c.unicode())) return true;
  return false;
}

bool HasWritable(const RtfRun& r) { return r.picture || HasWritable(r.text); }

// The bytes of text in a code page when they decode back to the same text; empty otherwise
// (some pages map a character one way only, such as the yen sign onto the backslash of 932).
QByteArray FaithfulBytes(const QString& text, int cp) {
  bool exact = false;
  const QByteArray b = codepage::Encode(text, cp, &exact);
  if (!exact || codepage::Decode(b, cp) != text) return {};
  return b;
}

// The charset is part of the key because it selects the code page of the bytes written in that
// font, so one family under two charsets takes two table entries.
struct FontKey {
  QString family;
  int charset;
  bool operator==(const FontKey&) const = default;
};

// Good for one Run only: the buffer, the tables and the last format are not reset. It keeps a
// reference, so the content must outlive the call.
class Writer {
 public:
  explicit Writer(const RtfContent& c) : c_(c) {}

  QByteArray Run() {
    Collect();
    out_.reserve(256);
    // The first font gathered becomes entry 0, which \deff0 names, so its charset also decides the
    // document's code page. The list is empty only when there are no paragraphs.
    const int docCp = fonts_.empty() ? codepage::kDefaultCodePage
                                     : codepage::CodePageOfCharset(fonts_.front().charset);
    out_ += "{\\rtf1\\ansi\\ansicpg";
    // 42 is the Windows symbol code page, not an ANSI one, so the default page is declared
    // instead.
    out_ += QByteArray::number(docCp == 42 ? codepage::kDefaultCodePage : docCp);
    out_ += "\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts_.size(); ++i) {
      out_ += "{\\f" + QByteArray::number(static_cast<qlonglong>(i)) + "\\fnil\\fcharset" +
              QByteArray::number(fonts_[i].charset) + ' ';
      FontName(fonts_[i]);
      out_ += ";}";
    }
    out_ += "}\r\n";
    if (!colors_.empty()) {
      // The lone ';' is entry 0, the automatic colour. Gathered colours therefore start at 1:
      // colors_[0] is used as \cf1.
      out_ += "{\\colortbl ;";
      for (QRgb c : colors_) {
        out_ += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                "\\blue" + QByteArray::number(qBlue(c)) + ';';
      }
      out_ += "}\r\n";
    }
    out_ += "\\viewkind4\\uc1";
    needSpace_ = true;
    bool firstPara = true;
    ParaAlignment lastAlign = ParaAlignment::Left;
    ParaFormat lastFormat;
    for (const RtfParagraph& p : c_.paragraphs) {
      // \pard stays in force over following paragraphs, so it is repeated only on a change. The
      // first paragraph always writes it, whatever the initial values of lastAlign and lastFormat.
      if (firstPara || p.alignment != lastAlign || !(p.format == lastFormat)) {
        out_ += "\\pard";
        switch (p.alignment) {
          case ParaAlignment::Left: break;
          case ParaAlignment::Right: out_ += "\\qr"; break;
          case ParaAlignment::Center: out_ += "\\qc"; break;
          case ParaAlignment::Justify: out_ += "\\qj"; break;
        }
        Paragraph(p.format);
        needSpace_ = true;
        lastAlign = p.alignment;
        lastFormat = p.format;
      }
      firstPara = false;
      bool wroteText = false;
      for (const RtfRun& r : p.runs) {
        if (!HasWritable(r)) continue;
        Format(r.format);
        if (r.picture) Picture(*r.picture);
        else Text(r.text, r.format);
        wroteText = true;
      }
      // With no text written, the mark's own format is put out to give the empty line its height.
      // Otherwise the mark simply takes the format of the last run written.
      if (!wroteText) Format(p.markFormat);
      out_ += "\\par\r\n";
      // The line end already delimits \par; a space here would become text of the next paragraph.
      needSpace_ = false;
    }
    out_ += "}";
    return out_;
  }

 private:
  void Collect() {
    auto addFont = [&](const RunFormat& f) {
      const FontKey k{f.family, f.charset};
      for (const FontKey& e : fonts_)
        if (e == k) return;
      fonts_.push_back(k);
    };
    auto addColor = [&](QRgb c) {
      // Alpha is forced to opaque so that colours differing only in alpha share an entry.
      // ColorIndex does the same before it searches.
      c |= 0xFF000000u;
      for (QRgb e : colors_)
        if (e == c) return;
      colors_.push_back(c);
    };
    auto add = [&](const RunFormat& f) {
      addFont(f);
      if (f.hasColor) addColor(f.color);
      if (f.hasBack) addColor(f.back);
    };
    for (const RtfParagraph& p : c_.paragraphs) {
      bool any = false;
      for (const RtfRun& r : p.runs) {
        if (!HasWritable(r)) continue;
        add(r.format);
        any = true;
      }
      // Mirrors the body, which uses the mark's format only for a paragraph without writable runs.
      if (!any) add(p.markFormat);
    }
  }

  int FontIndex(const RunFormat& f) const {
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i].family == f.family && fonts_[i].charset == f.charset) return static_cast<int>(i);
    // Entry 0 is the fallback; formats that went through Collect are found in the loop.
    return 0;
  }

  int ColorIndex(QRgb c) const {
    c |= 0xFF000000u;
    for (size_t i = 0; i < colors_.size(); ++i)
      if (colors_[i] == c) return static_cast<int>(i) + 1;
    return 0;
  }

  void Format(const RunFormat& f) {
    // Carries over from one paragraph to the next, since \pard resets paragraph properties but not
    // character ones.
    if (haveLast_ && f == last_) return;
    // \plain clears the previous character attributes, so only those that are set need a word:
    // going from bold to regular writes no \b0.
    out_ += "\\plain\\f" + QByteArray::number(FontIndex(f)) + "\\fs" + QByteArray::number(f.halfPoints);
    if (f.hasColor) out_ += "\\cf" + QByteArray::number(ColorIndex(f.color));
    if (f.hasBack) out_ += "\\highlight" + QByteArray::number(ColorIndex(f.back));
    if (f.style & kBold) out_ += "\\b";
    if (f.style & kItalic) out_ += "\\i";
    if (f.style & kUnderline) out_ += "\\ul";
    if (f.style & kStrikeOut) out_ += "\\strike";
    if (f.vertical == kSuperscript) out_ += "\\super";
    if (f.vertical == kSubscript) out_ += "\\sub";
    if (f.raise > 0) out_ += "\\up" + QByteArray::number(f.raise);
    // \dn takes a positive amount, so a raise of -6 becomes \dn6.
    if (f.raise < 0) out_ += "\\dn" + QByteArray::number(-f.raise);
    needSpace_ = true;
    last_ = f;
    haveLast_ = true;
  }

  // The words of a paragraph's indents, spacing and tab stops; nothing for the defaults.
  void Paragraph(const ParaFormat& f) {
    auto num = [&](const char* w, int v) {
      // Zero is what \pard has just restored, so it needs no word.
      if (v != 0) out_ += w + QByteArray::number(v);
    };
    num("\\fi", f.firstIndent);
    num("\\li", f.leftIndent);
    num("\\ri", f.rightIndent);
    num("\\sb", f.spaceBefore);
    num("\\sa", f.spaceAfter);
    if (f.lineSpacing != 0)
      out_ += "\\sl" + QByteArray::number(f.lineSpacing) + "\\slmult" + QByteArray(f.lineMultiple ? "1" : "0");
    for (const TabStop& t : f.tabs) {
      // The kind word applies to the next \tx, so it has to come before the position. A left tab
      // is the default and has no word.
      switch (t.kind) {
        case TabKind::Left: break;
        case TabKind::Center: out_ += "\\tqc"; break;
        case TabKind::Right: out_ += "\\tqr"; break;
        case TabKind::Decimal: out_ += "\\tqdec"; break;
      }
      out_ += "\\tx" + QByteArray::number(t.position);
    }
  }

  // A picture group with the bytes it was read with, in hex.
  void Picture(const RtfPicture& p) {
    out_ += "{\\pict";
    switch (p.kind) {
      case RtfPicture::Png: out_ += "\\pngblip"; break;
      case RtfPicture::Jpeg: out_ += "\\jpegblip"; break;
      case RtfPicture::Emf: out_ += "\\emfblip"; break;
      case RtfPicture::Wmf: out_ += "\\wmetafile" + QByteArray::number(p.kindParam); break;
      case RtfPicture::Dib: out_ += "\\dibitmap" + QByteArray::number(p.kindParam); break;
    }
    out_ += "\\picw" + QByteArray::number(p.picw) + "\\pich" + QByteArray::number(p.pich);
    if (p.goalw > 0) out_ += "\\picwgoal" + QByteArray::number(p.goalw);
    if (p.goalh > 0) out_ += "\\pichgoal" + QByteArray::number(p.goalh);
    if (p.scalex != 100) out_ += "\\picscalex" + QByteArray::number(p.scalex);
    if (p.scaley != 100) out_ += "\\picscaley" + QByteArray::number(p.scaley);
    // Ends the last control word. Without it, hex digits would be read as part of its number:
    // \pich20 followed by 89 would become 2089.
    out_ += ' ';
    out_ += p.data.toHex();
    out_ += '}';
    needSpace_ = false;
  }

  void Word(const char* w) {
    out_ += w;
    needSpace_ = true;
  }

  // Writes the pending delimiter first, so "x" after \b gives "\b x" and not the unknown word \bx.
  // The reader swallows that one space, so a text space after a word is written as two.
  void Literal(char c) {
    if (needSpace_) out_ += ' ';
    needSpace_ = false;
    out_ += c;
  }

  // A control symbol starts with a backslash, which ends any word before it, and takes no
  // delimiter itself; a space after it would show as text.
  void Symbol(const char* s) {
    out_ += s;
    needSpace_ = false;
  }

  // \uN (signed 16-bit, as rich edits write it) and its one fallback byte.
  void UnicodeUnit(char16_t unit, const QByteArray& fallback) {
    out_ += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(unit)));
    needSpace_ = true;
    if (fallback.size() == 1 && static_cast<uint8_t>(fallback[0]) >= 0x80) {
      static const char hex[] = "0123456789abcdef";
      const uint8_t b = static_cast<uint8_t>(fallback[0]);
      out_ += "\\'";
      out_ += hex[b >> 4];
      out_ += hex[b & 15];
      needSpace_ = false;
    } else if (fallback.size() == 1 && fallback[0] > 0x20 && fallback[0] != '\\' &&
               fallback[0] != '{' && fallback[0] != '}' && !(fallback[0] >= '0' && fallback[0] <= '9')) {
      out_ += fallback[0];
      needSpace_ = false;
    } else {
      out_ += '?';
      needSpace_ = false;
    }
  }

  void Text(const QString& s, const RunFormat& f) {
    const int cp = codepage::CodePageOfCharset(f.charset);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = s[i].unicode();
      switch (c) {
        case '\\': Symbol("\\\\"); continue;
        case '{': Symbol("\\{"); continue;
        case '}': Symbol("\\}"); continue;
        case '\t': Word("\\tab"); continue;
        case 0x2028: Word("\\line"); continue;
        case 0x00A0: Symbol("\\~"); continue;
        case 0x2011: Symbol("\\_"); continue;
        case 0x00AD: Symbol("\\-"); continue;
        default: break;
      }
      // Drops control characters and any U+FFFC in a run that has no picture.
      if (!Writable(c)) continue;
      if (c < 0x80) {
        Literal(static_cast<char>(c));
        continue;
      }
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
        UnicodeUnit(c, "?");
        UnicodeUnit(s[i + 1].unicode(), "?");
        ++i;
        continue;
      }
      const QByteArray fb = FaithfulBytes(QString(QChar(c)), cp);
      UnicodeUnit(c, fb.isEmpty() ? QByteArray("?") : fb);
    }
  }

  void FontName(const FontKey& k) {
    const int cp = codepage::CodePageOfCharset(k.charset);
    for (QChar ch : k.family) {
      const char16_t c = ch.unicode();
      // ';' ends a name in the font table, so it cannot appear within one.
      if (c == ';' || c < 0x20) continue;
      if (c == '\\' || c == '{' || c == '}') {
        out_ += '\\';
        out_ += static_cast<char>(c);
      } else if (c < 0x80) {
        out_ += static_cast<char>(c);
      } else {
        const QByteArray b = FaithfulBytes(QString(ch), cp);
        if (!b.isEmpty()) {
          static const char hex[] = "0123456789abcdef";
          for (char x : b) {
            const uint8_t u = static_cast<uint8_t>(x);
            out_ += "\\'";
            out_ += hex[u >> 4];
            out_ += hex[u & 15];
          }
        } else {
          out_ += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(c))) + '?';
        }
      }
    }
  }

  const RtfContent& c_;
  QByteArray out_;
  std::vector<FontKey> fonts_;
  std::vector<QRgb> colors_;
  RunFormat last_;
  bool haveLast_ = false;
  // True while out_ ends in a control word whose delimiter is still owed.
  bool needSpace_ = false;
};

}  // namespace

QByteArray WriteRtf(const RtfContent& content) { return Writer(content).Run(); }

namespace {

// Text in a format at the end of a paragraph: joined to the last run when it has the format.
void AppendText(RtfParagraph& p, const QString& text, RunFormat format) {
  // Text never joins a picture run, whose text must stay a single U+FFFC.
  if (!p.runs.empty() && !p.runs.back().picture && p.runs.back().format == format)
    p.runs.back().text += text;
  else
    p.runs.push_back(RtfRun{text, std::move(format), nullptr});
}

// A content always has a paragraph: an empty one in the default format when none was read.
void EndContent(RtfContent& c, const RunFormat& defaultFormat) {
  if (!c.paragraphs.empty()) return;
  RtfParagraph p;
  p.markFormat = defaultFormat;
  c.paragraphs.push_back(std::move(p));
}

}  // namespace

RtfContent ContentOfDocument(const QTextDocument& doc, const RunFormat& defaultFormat) {
  RtfContent c;
  c.isRtf = true;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    RtfParagraph p;
    p.alignment = FromQtAlignment(b.blockFormat().alignment());
    p.format = ParaFormatOf(b.blockFormat());
    p.markFormat = FromCharFormat(b.charFormat(), defaultFormat);
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      QString text = f.text();
      text.remove(QChar::ParagraphSeparator);
      if (text.isEmpty()) continue;
      RunFormat rf = FromCharFormat(f.charFormat(), defaultFormat);
      // The picture travels as a property of the character format. A U+FFFC without that property
      // stays in the text here, and the writer skips it.
      const RtfPicturePtr picture = f.charFormat().property(kPictureProperty).value<RtfPicturePtr>();
      if (picture) {
        // Each object character of the fragment is the picture once.
        for (QChar c : text)
          if (c.unicode() == 0xFFFC) p.runs.push_back(RtfRun{QString(c), rf, picture});
        continue;
      }
      AppendText(p, text, std::move(rf));
    }
    c.paragraphs.push_back(std::move(p));
  }
  EndContent(c, defaultFormat);
  return c;
}

// Gives content the form ContentOfDocument produces, without building a document: paragraph
// settings go through their Qt types and back, character formats are resolved against the default,
// empty text runs vanish and equal neighbours join.
RtfContent DocumentContent(const RtfContent& content, const RunFormat& defaultFormat) {
  RtfContent c;
  c.isRtf = true;
  for (const RtfParagraph& source : content.paragraphs) {
    RtfParagraph p;
    p.alignment = FromQtAlignment(ToQtAlignment(source.alignment));
    // A default format skips the trip through Qt and stays as constructed.
    if (!source.format.IsDefault()) {
      QTextBlockFormat bf;
      ApplyParaFormat(bf, source.format);
      p.format = ParaFormatOf(bf);
    }
    p.markFormat = ResolveFormat(source.markFormat, defaultFormat);
    for (const RtfRun& run : source.runs) {
      if (run.picture) {
        p.runs.push_back(RtfRun{QString(QChar(0xFFFC)), ResolveFormat(run.format, defaultFormat), run.picture});
        continue;
      }
      if (run.text.isEmpty()) continue;
      AppendText(p, run.text, ResolveFormat(run.format, defaultFormat));
    }
    c.paragraphs.push_back(std::move(p));
  }
  EndContent(c, defaultFormat);
  return c;
}

QByteArray WriteRtf(const QTextDocument& doc, const RunFormat& defaultFormat) {
  // The temporary content lives until the full expression ends, so the writer's reference to it
  // holds.
  return WriteRtf(ContentOfDocument(doc, defaultFormat));
}

}  // namespace richtext
