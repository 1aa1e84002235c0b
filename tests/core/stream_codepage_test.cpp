// The contents list and the merge fields in the system's ANSI code page: round trips under the
// locale's page, the report of texts that a page cannot hold, and undo snapshots that lose
// nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "core/stream/document_stream.h"
#include "core/stream/lost_text.h"
#include "platform/codepage/codepage.h"
#include "platform/lang/lang.h"
#include "platform/richtext/rtf_strings.h"
#include "tests/core/stream_test_support.h"

using namespace streamtest;

namespace {

// A design whose contents list and merge fields hold the given texts: a folder with one entry,
// one field and two records (the second value is plain ASCII).
void FillTexts(TCDLabel& l, const QString& folder, const QString& entry, const QString& field,
               const QString& value) {
  l.FFileList.AddFolder(folder)->Add(entry);
  l.FFileList.Add(QStringLiteral("plain.txt"));
  l.FCustomFields->SetFieldCount(2);
  l.FCustomFields->RenameField(0, field);
  TCustomRecord* first = l.FCustomFields->AddRecord();
  first->SetValue(0, value);
  first->SetValue(1, QStringLiteral("ascii"));
  l.FCustomFields->AddRecord()->SetValue(0, QStringLiteral("x"));
}

QByteArray Save(TCDLabel& l, TLostTexts* lost = nullptr, bool undo = false) {
  TStreamWriter writer;
  l.SaveToStream(writer, undo);
  if (lost) *lost = writer.LostTexts;
  return writer.TakeData();
}

struct PageCase {
  const char* name;
  const char* locale;  // the locale whose page the design is saved and read under
  const char* folder;
  const char* entry;
  const char* field;   // as typed; stored upper-cased
  const char* value;
  QByteArray entryBytes;  // the entry as the stream must hold it
};

class StreamCodePage : public ::testing::TestWithParam<PageCase> {};

TEST_P(StreamCodePage, TextsOfTheLocalesScriptRoundTripAndMerge) {
  const PageCase& c = GetParam();
  FakeKinds kinds;
  codepage::ScopedAnsiCodePage page(codepage::AnsiCodePageOfLocale(c.locale));
  TCDLabel original;
  FillTexts(original, QString::fromUtf8(c.folder), QString::fromUtf8(c.entry),
            QString::fromUtf8(c.field), QString::fromUtf8(c.value));
  TLostTexts lost;
  const QByteArray bytes = Save(original, &lost);
  EXPECT_TRUE(lost.empty()) << LostTextsMessage(lost, codepage::AnsiCodePage()).toStdString();
  EXPECT_TRUE(bytes.contains(c.entryBytes));

  TCDLabel copy;
  copy.LoadFromStream(bytes, false);
  EXPECT_TRUE(copy.FFileList.Equals(original.FFileList));
  EXPECT_EQ(copy.FFileList.Objects(0)->Strings(0), QString::fromUtf8(c.entry));
  // The field is found by its name in any letter case, and its value merges.
  const QString placeholder = QStringLiteral("%%") + QString::fromUtf8(c.field).toLower() + QStringLiteral("%%");
  ASSERT_EQ(copy.FCustomFields->IndexOfField(placeholder), 0);
  EXPECT_EQ(copy.FCustomFields->GetRecord(0)->GetValueByName(placeholder), QString::fromUtf8(c.value));
  const QString merged = ReplaceCustomFields(QStringLiteral("{\\rtf1 ") + placeholder + QStringLiteral("}"),
                                             copy.FCustomFields->GetRecord(0));
  EXPECT_EQ(merged, QStringLiteral("{\\rtf1 ") + richtext::RtfEscapeText(QString::fromUtf8(c.value)) +
                        QStringLiteral("}"));
  EXPECT_EQ(Save(copy), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, StreamCodePage,
    ::testing::Values(
        PageCase{"SerbianLatin", "sr_RS.UTF-8@latin", "Đorđe Balašević", "Čačak", "Mesto_rođenja",
                 "Šabac i Čačak", QByteArray("\xC8" "a\xE8" "ak")},
        PageCase{"SerbianCyrillic", "sr_RS.UTF-8", "Ђорђе Балашевић", "Чачак", "Место",
                 "Шабац и Чачак", QByteArray("\xD7\xE0\xF7\xE0\xEA")},
        PageCase{"Western", "de_DE.UTF-8", "Bücher", "Café Noël", "Straße", "Müller",
                 QByteArray("Caf\xE9 No\xEBl")}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(StreamCodePage, TextsThePageCannotHoldAreSavedWithQuestionMarksAndReported) {
  FakeKinds kinds;
  codepage::ScopedAnsiCodePage latin(1250);  // a Serbian Latin system
  TCDLabel l;
  FillTexts(l, QStringLiteral("Albums"), QString::fromUtf8("Ђорђе"), QString::fromUtf8("Град"),
            QString::fromUtf8("Чачак"));
  l.FFileList.Add(QString::fromUtf8("Čačak"));  // fits: not reported
  TLostTexts lost;
  const QByteArray bytes = Save(l, &lost);

  const TLostTexts expected = {
      {TLostText::lkContentsEntry, QString::fromUtf8("Ђорђе"), {}, -1},
      {TLostText::lkFieldName, QString::fromUtf8("ГРАД"), {}, -1},
      {TLostText::lkFieldValue, QString::fromUtf8("Чачак"), QString::fromUtf8("ГРАД"), 0},
  };
  EXPECT_EQ(lost, expected);

  // The save went on: the design reads back with '?' where the characters were.
  TCDLabel copy;
  copy.LoadFromStream(bytes, false);
  EXPECT_EQ(copy.FFileList.Objects(0)->Strings(0), QStringLiteral("?????"));
  EXPECT_EQ(copy.FFileList.Strings(2), QString::fromUtf8("Čačak"));
  EXPECT_EQ(copy.FCustomFields->GetFieldName(0), QStringLiteral("????"));
  EXPECT_EQ(copy.FCustomFields->GetRecord(0)->GetValue(0), QStringLiteral("?????"));

  // The warning names the code page and each text, in the current language.
  const QString english = LostTextsMessage(lost, 1250);
  EXPECT_EQ(english, QString::fromUtf8(
                         "These texts hold characters that this system's code page (1250) cannot store. "
                         "They were saved with \"?\" in their place:\n"
                         "Contents list: \"Ђорђе\"\n"
                         "Merge field name: \"ГРАД\"\n"
                         "Merge field \"ГРАД\", record 1: \"Чачак\""));
  const int before = lang::CurrentLanguage();
  lang::SetCurrentLanguage(lang::kSerbian);
  const QString serbian = LostTextsMessage(lost, 1250);
  lang::SetCurrentLanguage(before);
  EXPECT_TRUE(serbian.startsWith(QString::fromUtf8("Ovi tekstovi sadrže znakove"))) << serbian.toStdString();
  EXPECT_TRUE(serbian.contains(QString::fromUtf8("Polje za spajanje \"ГРАД\", zapis 1: \"Чачак\"")));
  EXPECT_TRUE(LostTextsMessage({}, 1250).isEmpty());
}

TEST(StreamCodePage, TheWarningListsTenTextsAndCountsTheRest) {
  TLostTexts lost;
  for (int i = 0; i < kMaxListedLostTexts + 3; ++i)
    lost.push_back({TLostText::lkContentsEntry, QStringLiteral("%s %d ") + QString::number(i), {}, -1});
  const QStringList lines = LostTextsMessage(lost, 1252).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 1 + kMaxListedLostTexts + 1);
  EXPECT_EQ(lines[1], QStringLiteral("Contents list: \"%s %d 0\""));  // a text's own % stays
  EXPECT_EQ(lines.last(), QStringLiteral("... and 3 more"));
}

TEST(StreamCodePage, FilesOfAWesternSystemReadAsBefore) {
  // Written by the earlier build, which always wrote 1252: an entry "Café" and a field "NAME"
  // valued "Noël", read on a 1252 system as they were written.
  FakeKinds kinds;
  codepage::ScopedAnsiCodePage western(1252);
  TCDLabel l;
  l.FFileList.Add(QString::fromUtf8("Café"));
  l.FCustomFields->SetFieldCount(1);
  l.FCustomFields->RenameField(0, QStringLiteral("NAME"));
  l.FCustomFields->AddRecord()->SetValue(0, QString::fromUtf8("Noël"));
  const QByteArray bytes = Save(l);
  EXPECT_TRUE(bytes.contains(QByteArray("\x04\0\0\0Caf\xE9", 8)));
  EXPECT_TRUE(bytes.endsWith(QByteArray("\x04\0\0\0No\xEBl", 8)));

  TCDLabel copy;
  copy.LoadFromStream(bytes, false);
  EXPECT_EQ(copy.FFileList.Strings(0), QString::fromUtf8("Café"));
  EXPECT_EQ(copy.FCustomFields->GetRecord(0)->GetValue(0), QString::fromUtf8("Noël"));
}

TEST(StreamCodePage, UndoSnapshotsKeepEveryCharacter) {
  FakeKinds kinds;
  codepage::ScopedAnsiCodePage western(1252);
  TCDLabel l;
  FillTexts(l, QString::fromUtf8("Ђорђе"), QString::fromUtf8("日本 🎵"), QString::fromUtf8("Град"),
            QString::fromUtf8("Čačak"));
  TLostTexts lost;
  const QByteArray snapshot = Save(l, &lost, true);
  EXPECT_TRUE(lost.empty());

  TCDLabel copy;
  copy.FImageCache = l.FImageCache;
  copy.LoadFromStream(snapshot, true);
  EXPECT_TRUE(copy.FFileList.Equals(l.FFileList));
  EXPECT_EQ(copy.FCustomFields->GetFieldName(0), QString::fromUtf8("ГРАД"));
  EXPECT_EQ(copy.FCustomFields->GetRecord(0)->GetValue(0), QString::fromUtf8("Čačak"));
}

TEST(StreamCodePage, ARecordOnItsOwnReportsItsFieldAndPosition) {
  TCustomFields fields;
  fields.SetFieldCount(2);
  fields.AddRecord();
  TCustomRecord* second = fields.AddRecord();
  second->SetValue(1, QString::fromUtf8("Ωmega"));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QDataStream s(&buffer);
  TLostTexts lost;
  second->SaveToStream(s, 1252, &lost);
  const TLostTexts expected = {
      {TLostText::lkFieldValue, QString::fromUtf8("Ωmega"), QStringLiteral("FIELD_2"), 1}};
  EXPECT_EQ(lost, expected);
  EXPECT_TRUE(bytes.endsWith(QByteArray("?mega")));
}

}  // namespace
