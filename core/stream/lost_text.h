#pragma once
// Texts that a save could not write whole. The document stream keeps the contents list and the
// merge fields as ANSI bytes in the system's code page; a character that page lacks is written
// as '?'. The save goes on, and each text it changed is collected here, so that the caller can
// tell the user which texts to check. After TCDLabel::SaveToStream a window shows
//   LostTextsMessage(writer.LostTexts, writer.CodePage)
// as a warning (dialogs::MessageDlg with mtWarning and OK) when it is not empty.
#include <QByteArray>
#include <QString>
#include <vector>

struct TLostText {
  enum TKind { lkContentsEntry, lkFieldName, lkFieldValue };
  TKind Kind = lkContentsEntry;
  QString Text;     // the whole text as the design holds it
  QString Field;    // lkFieldValue: the name of the value's field
  int Record = -1;  // lkFieldValue: the record's index (0-based; -1 when unknown)

  bool operator==(const TLostText&) const = default;
};
using TLostTexts = std::vector<TLostText>;

// Text as ANSI bytes of the code page. When the page cannot hold all of it and lost is given,
// where (with Text set to text) is added to lost.
QByteArray EncodeAnsi(const QString& text, int codePage, TLostTexts* lost, TLostText where = {});

// The warning that tells the user which texts were saved with '?' in place of characters that
// the code page cannot store, in the current language: a first line naming the code page, then
// one line per text (at most kMaxListedLostTexts, then how many more). Empty for no texts.
QString LostTextsMessage(const TLostTexts& lost, int codePage);
constexpr int kMaxListedLostTexts = 10;
