#include "platform/richtext/rtf_strings.h"

#include <algorithm>

#include "platform/richtext/rtf_reader.h"

namespace richtext {

void StringsToText(const TRichText& strings, QString& text) {
  text = QString::fromLatin1(strings.SaveRtf());
}

QString StringsToText(const TRichText& strings) {
  QString t;
  StringsToText(strings, t);
  return t;
}

void LoadStringsFromText(const QString& text, TRichText& strings) {
  QByteArray bytes;
  bytes.reserve(text.size());
  // The same test as the reader's, on the head of the text.
  QByteArray head = text.left(256).toLatin1();
  if (RtfStart(head) < 0) {
    strings.SetText(text);
    return;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      bytes.append(static_cast<char>(c));
    } else {
      // In a group of its own so that the fallback count is always one.
      bytes += "{\\uc1\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(c))) + "?}";
    }
  }
  strings.LoadRtf(bytes);
}

QString RtfEscapeText(const QString& value) {
  QString out;
  out.reserve(value.size() + 8);
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char16_t c = value[i].unicode();
    switch (c) {
      case u'\\': out += QLatin1String("\\\\"); continue;
      case u'{': out += QLatin1String("\\{"); continue;
      case u'}': out += QLatin1String("\\}"); continue;
      case u'\t': out += QLatin1String("\\tab "); continue;
      case u'\r':
        if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        out += QLatin1String("\\line ");
        continue;
      case u'\n': out += QLatin1String("\\line "); continue;
      default: break;
    }
    if (c < 0x20) continue;  // other control characters have no place in text
    if (c < 0x80) {
      out += QChar(c);
      continue;
    }
    // Beyond ASCII: \uN with a signed 16-bit number, so the source stays pure ASCII whatever
    // code page it is later stored in; '?' is what readers without Unicode show.
    out += QLatin1String("\\u") + QString::number(static_cast<int16_t>(c)) + QLatin1Char('?');
  }
  return out;
}

void CopyStrings(const TRichText& source, TRichText& dest) { dest.Assign(source); }

void RtfToWideText(const TRichText& strings, QString& wideText) { wideText = strings.Text(); }

void ScaleRtfFontSizes(QString& rtf, int percent) {
  QString out;
  out.reserve(rtf.size() + 16);
  const qsizetype n = rtf.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = rtf[i];
    if (c != u'\\') {
      out.append(c);
      ++i;
      continue;
    }
    // A backslash: either a control symbol (which may be an escaped backslash) or a word.
    if (i + 1 < n && !rtf[i + 1].isLetter()) {
      out.append(c);
      out.append(rtf[i + 1]);
      i += 2;
      continue;
    }
    if (i + 3 <= n && rtf[i + 1] == u'f' && rtf[i + 2] == u's' &&
        (i + 3 == n || !rtf[i + 3].isLetter())) {
      qsizetype j = i + 3;
      long long value = 0;
      while (j < n && rtf[j] >= u'0' && rtf[j] <= u'9') {
        if (value < 100000000) value = value * 10 + (rtf[j].unicode() - u'0');
        ++j;
      }
      if (j > i + 3) {
        const int hp = static_cast<int>(std::min<long long>(value, 1 << 20));
        out += QStringLiteral("\\fs");
        out += QString::number(ScaleHalfPoints(hp, percent));
        i = j;
        continue;
      }
    }
    out.append(c);
    ++i;
  }
  rtf = out;
}

void DrawRichText(const TRichText& richEdit, QImage& picture, const QRect& rect, int percent) {
  richEdit.Render(picture, rect, percent);
}

}  // namespace richtext
