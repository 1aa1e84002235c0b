/*
 * Turns text into code page bytes for a save and builds the warning about texts that did not
 * survive it. EncodeAnsi appends a record to the caller's list when the encoding was inexact, and
 * LostTextsMessage later renders that list through LineOf and Fill. The two share only the list,
 * so it must outlive the save. Wording comes from the language tables, filled with built-in texts
 * on first use.
 */
#include "core/stream/lost_text.h"

#include "platform/codepage/codepage.h"
#include "platform/lang/lang.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>

namespace {

// The warning's own texts.
const QString kForm = QStringLiteral("LostTexts");
enum { kIdsIntro = 0, kIdsContentsEntry = 1, kIdsFieldName = 2, kIdsFieldValue = 3, kIdsMore = 4 };

QString Text(int id) {
  // Runs once, on the first call. The intro is probed for the whole set: if a table supplies it,
  // none of the built-in texts are registered.
  static const bool registered = [] {
    // The built-in texts, unless a language table already brought its own.
    if (lang::Text(kForm, kIdsIntro).isEmpty())
      lang::RegisterTexts(
          kForm,
          {{kIdsIntro,
            "These texts hold characters that this system's code page (%d) cannot store. They "
            "were saved with \"?\" in their place:",
            "Ovi tekstovi sadrže znakove koje kodna strana ovog sistema (%d) ne može da sačuva. "
            "Sačuvani su sa \"?\" umesto tih znakova:"},
           {kIdsContentsEntry, "Contents list: %s", "Spisak sadržaja: %s"},
           {kIdsFieldName, "Merge field name: %s", "Naziv polja za spajanje: %s"},
           {kIdsFieldValue, "Merge field %s, record %d: %s", "Polje za spajanje %s, zapis %d: %s"},
           {kIdsMore, "... and %d more", "... i još %d"}});
    return true;
  }();
  (void)registered;
  return lang::Text(kForm, id);
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The pattern with each "%d" and "%s" replaced by the next value, in one pass (a value that
// holds "%s" itself stays as it is).
QString Fill(const QString& pattern, std::initializer_list<QString> values) {
  QString out;
  auto next = values.begin();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    // Once the values run out, further placeholders are copied literally, as is a lone "%" at the
    // end. "%d: %s" with 3 and "a%d" gives "3: a%d", because inserted values are not scanned
    // again.
    if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() &&
        (pattern[i + 1] == QLatin1Char('d') || pattern[i + 1] == QLatin1Char('s')) &&
        next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

QString LineOf(const TLostText& t) {
  switch (t.Kind) {
    case TLostText::lkContentsEntry: return Fill(Text(kIdsContentsEntry), {Quoted(t.Text)});
    case TLostText::lkFieldName: return Fill(Text(kIdsFieldName), {Quoted(t.Text)});
    case TLostText::lkFieldValue:
      // Record counts from 0 but is shown from 1, so index 2 reads as record 3.
      return Fill(Text(kIdsFieldValue),
                  {Quoted(t.Field), QString::number(t.Record + 1), Quoted(t.Text)});
  }
  return Quoted(t.Text);
}

}  // namespace

QByteArray EncodeAnsi(const QString& text, int codePage, TLostTexts* lost, TLostText where) {
  bool exact = true;
  QByteArray bytes = codepage::Encode(text, codePage, &exact);
  if (!exact && lost) {
    where.Text = text;
    lost->push_back(std::move(where));
  }
  return bytes;
}

QString LostTextsMessage(const TLostTexts& lost, int codePage) {
  if (lost.empty()) return {};
  QStringList lines{Fill(Text(kIdsIntro), {QString::number(codePage)})};
  // With 13 lost texts the message has 12 lines: the intro, ten texts and "... and 3 more". With
  // exactly ten, the last line is left out.
  const int listed = std::min<int>(static_cast<int>(lost.size()), kMaxListedLostTexts);
  for (int i = 0; i < listed; ++i) lines << LineOf(lost[static_cast<size_t>(i)]);
  if (static_cast<int>(lost.size()) > listed)
    lines << Fill(Text(kIdsMore), {QString::number(static_cast<int>(lost.size()) - listed)});
  return lines.join(QLatin1Char('\n'));
}
