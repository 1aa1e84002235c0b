#pragma once
// Writer of the RTF that designs store: a font table with character sets, a colour table,
// the alignment of each paragraph and every run with its explicit size (\fs). Text that shares
// one format is written in one piece (placeholders such as %%TITLE%% stay searchable in the
// source), nothing is wrapped, '\', '{' and '}' are escaped and characters beyond ASCII are
// written as \u with a fallback byte of the font's code page. Output is 7-bit ASCII.
#include <QByteArray>

#include "platform/richtext/rtf_reader.h"

class QTextDocument;

namespace richtext {

QByteArray WriteRtf(const RtfContent& content);
// The document's paragraphs and runs as RtfContent (formats missing in the document come
// from defaultFormat).
RtfContent ContentOfDocument(const QTextDocument& doc, const RunFormat& defaultFormat = RunFormat());
QByteArray WriteRtf(const QTextDocument& doc, const RunFormat& defaultFormat = RunFormat());
// What ContentOfDocument gives for a document filled with content (FillDocument), made without
// a document: formats resolved against defaultFormat, empty runs left out, runs of one format
// joined. The content must hold no character that a document takes as a paragraph break.
RtfContent DocumentContent(const RtfContent& content, const RunFormat& defaultFormat = RunFormat());

}  // namespace richtext
