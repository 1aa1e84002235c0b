#pragma once
// The title of the 128-byte ID3 version 1 trailer of an MP3 file: "TAG", then the title in
// 30 bytes of ANSI text (the system's code page unless given) that end at the first zero byte.
#include "platform/codepage/codepage.h"

#include <QByteArray>
#include <QString>

namespace core {

constexpr int kId3v1TrailerSize = 128;
constexpr int kId3v1TitleSize = 30;

// The title of a trailer (exactly the last 128 bytes of a file), with blanks and control
// characters trimmed at both ends; empty when the bytes hold no tag or an empty title.
QString Id3v1Title(const QByteArray& trailer, int codePage = codepage::AnsiCodePage());

// The tag's title of a whole file held in memory; empty when there is none.
QString Id3v1TitleOfData(const QByteArray& fileBytes, int codePage = codepage::AnsiCodePage());

// Reads the trailer of a regular file. False when the file cannot be read or is shorter
// than a trailer; true otherwise, with *title empty when there is no tag.
bool ReadId3v1Title(const QString& fileName, QString* title,
                    int codePage = codepage::AnsiCodePage());

}  // namespace core
