/*
 * Helpers for the RTF tests: they print texts in failed checks, parse RTF bytes into a new
 * document the caller owns, and make QStrings from UTF-8 literals.
 */
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <ostream>

#include "platform/richtext/rich_text.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace rtftest {

inline std::unique_ptr<richtext::TRichText> Load(const QByteArray& rtf) {
  auto t = std::make_unique<richtext::TRichText>();
  t->LoadRtf(rtf);
  return t;
}

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace rtftest
