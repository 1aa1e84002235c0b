#pragma once
// Helpers that move rich text between a text object's rich text and plain strings of RTF
// source, scale the font sizes of RTF source, and render a rich text at a zoom.
#include <QImage>
#include <QRect>
#include <QString>

#include "platform/richtext/rich_text.h"

namespace richtext {

// The RTF source of the rich text (7-bit ASCII).
void StringsToText(const TRichText& strings, QString& text);
QString StringsToText(const TRichText& strings);

// Parses text as RTF into strings (plain text when it is not RTF). Characters beyond ASCII in
// the source (values spliced in by the caller) are taken as those characters.
void LoadStringsFromText(const QString& text, TRichText& strings);

// Plain text made safe to splice into RTF source (a merge value in place of its placeholder):
// '\', '{' and '}' escaped, tabs as \tab, line ends as \line. Characters beyond ASCII stay;
// LoadStringsFromText takes them as characters.
QString RtfEscapeText(const QString& value);

// Copies the whole rich text from source to dest.
void CopyStrings(const TRichText& source, TRichText& dest);

// The plain Unicode text (paragraphs end with CR LF).
void RtfToWideText(const TRichText& strings, QString& wideText);

// Multiplies the number of every font-size control word (\fsN) of the source by
// percent / 100, rounded half to even. A \fs without digits stays; an escaped backslash
// ("\\fs12" is the text "\fs12") is not a control word and stays too.
void ScaleRtfFontSizes(QString& rtf, int percent);

// Renders the whole rich text into rect of picture with every font size scaled by percent.
// Unlike a round trip through scaled RTF source, the text is laid out from the kept document,
// which is left unchanged.
void DrawRichText(const TRichText& richEdit, QImage& picture, const QRect& rect, int percent);

}  // namespace richtext
