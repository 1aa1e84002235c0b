/*
 * Checks a table of merge fields from its editing to its use in printing and storage. Field names
 * and records go into the table, placeholders such as %%FIELD_1%% in rich-text source are replaced
 * by a record's values, and renaming a field rewrites the placeholders through a callback. Records
 * carry a printed flag that decides which one is merged next. The table is also written to and
 * read from a binary block, and a damaged block must leave it untouched. Small helpers build
 * tables and raw blocks and turn a table into text for comparison.
 */
#include "core/document/custom_fields.h"

#include <QBuffer>
#include <QDataStream>
#include <gtest/gtest.h>

namespace {

// The source a rich-text control writes for one centred line.
QString Rtf(const QString& body) {
  // The blank after \fs24 ends that control word and is not part of the text, so a body starting
  // with a digit or letter is not read as part of the formatting.
  return QStringLiteral(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
             "\\viewkind4\\uc1\\pard\\qc\\f0\\fs24 ") +
         body + QStringLiteral("\\par\r\n}\r\n");
}

// A table of merge fields with the given names and one record of the given values.
struct Table {
  TCustomFields fields;
  TCustomRecord* record = nullptr;
  Table(const QStringList& names, const QStringList& values) {
    fields.SetFieldCount(static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i) {
      // SetFieldCount has already named the fields FIELD_1, FIELD_2 and so on, so only other names
      // need a rename. RenameField stores capitals, so a name given in small letters would read
      // back differently.
      if (fields.GetFieldName(i) != names[i]) fields.RenameField(i, names[i]);
    }
    record = fields.AddRecord();
    for (int i = 0; i < values.size(); ++i) record->SetValue(i, values[i]);
  }
};

QByteArray Save(const TCustomFields& f) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QDataStream s(&buffer);
  f.SaveToStream(s);
  return bytes;
}

void Load(TCustomFields& f, const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QDataStream s(&buffer);
  // An exception from a damaged block passes straight through to the test, which expects it there.
  f.LoadFromStream(s);
}

QByteArray Int32(qint32 v) {
  QByteArray b(4, '\0');
  // The lowest byte goes first, whatever the machine's own order: 2 becomes 02 00 00 00. The cast
  // to unsigned makes the shifts well defined for negative numbers, so -1 gives four FF bytes.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<quint32>(v) >> (8 * i)) & 0xFF);
  return b;
}
// A text in the block is its length in bytes followed by the bytes, with no terminator. An empty
// text is therefore four zero bytes.
QByteArray Str(const QByteArray& ansi) { return Int32(static_cast<qint32>(ansi.size())) + ansi; }

// What a table looks like, for comparing tables.
QString Dump(const TCustomFields& f) {
  // The names form the first line and each record one more, led by P if printed and by a dash if
  // not. Values are counted by the record itself, so a record whose width differs from the field
  // count would show up.
  QStringList parts;
  for (int i = 0; i < f.FieldCount(); ++i) parts << f.GetFieldName(i);
  QString s = parts.join('|');
  for (int r = 0; r < f.RecordCount(); ++r) {
    const TCustomRecord* rec = f.GetRecord(r);
    QStringList values;
    for (int i = 0; i < rec->ValueCount(); ++i) values << rec->GetValue(i);
    s += QStringLiteral("\n") + (rec->Printed() ? "P " : "- ") + values.join('|');
  }
  return s;
}

}  // namespace

TEST(CustomFields, FieldCountNamesNewFieldsAndCutsValues) {
  TCustomFields f;
  EXPECT_EQ(f.FieldCount(), 0);
  EXPECT_EQ(f.RecordCount(), 0);
  f.SetFieldCount(3);
  EXPECT_EQ(Dump(f), QString("FIELD_1|FIELD_2|FIELD_3"));
  TCustomRecord* r = f.AddRecord();
  EXPECT_FALSE(r->Printed());
  ASSERT_EQ(r->ValueCount(), 3);
  for (int i = 0; i < 3; ++i) r->SetValue(i, QString("v%1").arg(i + 1));
  // Fields are cut from the end, and each record loses its values along with them: here FIELD_3
  // and v3.
  f.SetFieldCount(2);
  EXPECT_EQ(Dump(f), QString("FIELD_1|FIELD_2\n- v1|v2"));
  f.SetFieldCount(4);  // the cut value does not come back
  EXPECT_EQ(Dump(f), QString("FIELD_1|FIELD_2|FIELD_3|FIELD_4\n- v1|v2||"));
  // A negative count acts as 0. The record stays but has no values left, hence the dash with
  // nothing after it.
  f.SetFieldCount(-1);
  EXPECT_EQ(Dump(f), QString("\n- "));

  // Out of range: empty strings, and no change.
  f.SetFieldCount(1);
  EXPECT_EQ(f.GetFieldName(1), QString());
  EXPECT_EQ(f.GetFieldName(-1), QString());
  EXPECT_EQ(r->GetValue(1), QString());
  EXPECT_EQ(r->GetValue(-1), QString());
  // A write outside the range is dropped and doesn't widen the record. The pointer r was obtained
  // before the field count changed and is still used here, so resizing must keep the record
  // objects in place.
  r->SetValue(1, "x");
  r->SetValue(-1, "x");
  EXPECT_EQ(r->ValueCount(), 1);
  EXPECT_EQ(f.GetRecord(1), nullptr);
  EXPECT_EQ(f.GetRecord(-1), nullptr);
}

TEST(CustomFields, IndexOfFieldTakesNamesAndPlaceholders) {
  Table t({"FIELD_1", "TITLE", "ИМЕ"}, {});
  struct Case {
    const char* name;
    int index;
  };
  // The %% pair is optional at either end, so "%%TITLE" and "TITLE%%" both find field 1. Pairs
  // inside the name are kept and spoil the match, and so does a trailing blank. Case is ignored
  // for Cyrillic letters too.
  const Case cases[] = {
      {"%%TITLE%%", 1}, {"%%title%%", 1}, {"TITLE", 1},     {"Title", 1},
      {"%%TITLE", 1},   {"TITLE%%", 1},   {"%%FIELD_1%%", 0}, {"имЕ", 2},
      {"%%TI%%TLE%%", -1}, {"TITLE ", -1}, {"NOPE", -1},     {"", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t.fields.IndexOfField(QString::fromUtf8(c.name)), c.index) << c.name;
  EXPECT_EQ(t.record->GetValueByName("%%nope%%"), QString());
}

TEST(CustomFields, IsEmptyWhenThereIsNothingToMerge) {
  struct Case {
    const char* what;
    int fields;
    QStringList records;  // the first value of each record
    bool empty;
  };
  // A table is empty if it has no fields, or if it has one field and at most one record whose
  // value is blank once trimmed. A second field or a second record makes it count as filled even
  // when all values are blank.
  const Case cases[] = {
      {"no field", 0, {}, true},
      {"no field but records", 0, {"x"}, true},
      {"one field, no record", 1, {}, true},
      {"one field, one blank record", 1, {" \t "}, true},
      {"one field, one empty record", 1, {""}, true},
      {"one field, one value", 1, {" x "}, false},
      {"one field, two blank records", 1, {"", ""}, false},
      {"two fields, no record", 2, {}, false},
  };
  for (const Case& c : cases) {
    TCustomFields f;
    f.SetFieldCount(c.fields);
    for (const QString& v : c.records) {
      TCustomRecord* r = f.AddRecord();
      // With no fields this write is out of range and ignored, so the record stays without values.
      r->SetValue(0, v);
    }
    EXPECT_EQ(f.IsEmpty(), c.empty) << c.what;
  }
}

TEST(CustomFields, MergeReplacesPlaceholdersInTheRichTextSource) {
  struct Case {
    const char* what;
    QStringList names;
    QStringList values;
    QString source;
    QString merged;
  };
  // A marker without a closing pair swallows the text up to the last character, which is kept:
  // "50%% off}" becomes "50}", so a closing brace survives. A blank is added after a control word,
  // because "\b" followed directly by 7 would read as \b with the parameter 7. After an escaped
  // backslash the b is plain text and needs no blank. A placeholder with formatting inside matches
  // no field and is removed whole.
  const Case cases[] = {
      {"two fields", {"FIELD_1", "FIELD_2"}, {"7", "10"}, Rtf("Copy %%FIELD_1%% of %%FIELD_2%%"),
       Rtf("Copy 7 of 10")},
      {"letter case of the placeholder", {"FIELD_1"}, {"7"}, "a %%field_1%% b %%Field_1%%", "a 7 b 7"},
      {"same field twice, touching", {"A"}, {"x"}, "%%A%%%%A%%", "xx"},
      {"field named nothing known", {"FIELD_1"}, {"7"}, Rtf("[%%NOPE%%]"), Rtf("[]")},
      {"no placeholder", {"FIELD_1"}, {"7"}, Rtf("50% off"), Rtf("50% off")},
      {"unclosed marker takes all but the last character", {"FIELD_1"}, {"7"}, "50%% off}", "50}"},
      {"marker as the last characters", {"FIELD_1"}, {"7"}, "a%%", "a"},
      {"marker before the last character", {"FIELD_1"}, {"7"}, "a%%b", "ab"},
      {"closing pair at the very end", {"FIELD_1"}, {"7"}, "a%%FIELD_1%%", "a7"},
      {"backslash and braces", {"FIELD_1"}, {"C:\\temp\\{new}"}, "x %%FIELD_1%%}",
       "x C:\\\\temp\\\\\\{new\\}}"},
      {"non-ASCII as \\uN?", {"FIELD_1"}, {QString::fromUtf8("Ђорђе é")}, "%%FIELD_1%%",
       "\\u1026?\\u1086?\\u1088?\\u1106?\\u1077? \\u233?"},
      {"outside the basic plane", {"FIELD_1"}, {QString::fromUtf8("😀")}, "%%FIELD_1%%",
       "\\u-10179?\\u-8704?"},
      {"tabs and line breaks", {"FIELD_1"}, {"a\tb\r\nc\nd\x01"}, "%%FIELD_1%%",
       "a\\tab b\\line c\\line d"},
      {"right after a control word", {"FIELD_1"}, {"7"}, "{\\b%%FIELD_1%%}", "{\\b 7}"},
      {"removed right after a control word", {"FIELD_1"}, {"7"}, "{\\fs20%%NOPE%%5}", "{\\fs20 5}"},
      {"after an escaped backslash", {"FIELD_1"}, {"7"}, "\\\\b%%FIELD_1%%", "\\\\b7"},
      {"formatting inside the placeholder", {"FIELD_1"}, {"7"}, "%%FIE{\\b LD}_1%%!", "!"},
      {"escaped name", {"A{B}"}, {"v"}, "%%A\\{B\\}%%", "v"},
      {"non-ASCII name written as \\uN?", {QString::fromUtf8("ИМЕ")}, {"v"},
       "%%\\u1048?\\u1052?\\u1045?%%", "v"},
      {"name written as \\'hh", {QString::fromUtf8("CAFÉ")}, {"v"}, "%%caf\\'e9%%", "v"},
      {"name broken by a line of the source", {"FIELD_1"}, {"7"}, "%%FIELD\r\n_1%%", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t(c.names, c.values);
    // Values are escaped on the way in, so a backslash or brace in them can't alter the
    // formatting. Other characters become signed 16-bit units: the emoji is the pair 55357 and
    // 56832, and subtracting 65536 from each gives -10179 and -8704. The question mark is the
    // substitute for readers without Unicode.
    EXPECT_EQ(ReplaceCustomFields(c.source, t.record), c.merged);
  }
  // Without a record nothing changes.
  EXPECT_EQ(ReplaceCustomFields(Rtf("%%FIELD_1%%"), nullptr), Rtf("%%FIELD_1%%"));
}

// A value that holds placeholders is inserted as it is and never searched again.
TEST(CustomFields, ValuesThatHoldPlaceholdersDoNotLoop) {
  struct Case {
    const char* what;
    QStringList values;
    QString source;
    QString merged;
  };
  // In the third case the two values trade places and the result still contains both placeholders;
  // a second pass would swap them back without end. In the last, the %% inside the value must not
  // pair up with the marker of FIELD_2 that follows it.
  const Case cases[] = {
      {"its own placeholder", {"%%FIELD_1%%", ""}, "<%%FIELD_1%%>", "<%%FIELD_1%%>"},
      {"its own placeholder twice", {"%%FIELD_1%%%%FIELD_1%%", ""}, "%%FIELD_1%%",
       "%%FIELD_1%%%%FIELD_1%%"},
      {"each other's", {"%%FIELD_2%%", "%%FIELD_1%%"}, "%%FIELD_1%%/%%FIELD_2%%",
       "%%FIELD_2%%/%%FIELD_1%%"},
      {"an open marker", {"50%%", "x"}, "%%FIELD_1%% %%FIELD_2%%", "50%% x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t({"FIELD_1", "FIELD_2"}, c.values);
    EXPECT_EQ(ReplaceCustomFields(c.source, t.record), c.merged);
  }
}

TEST(CustomFields, RenameRewritesEveryTextAndStoresTheNameUpperCased) {
  QStringList texts = {
      Rtf("Copy %%FIELD_1%% of %%FIELD_2%%"),
      "%%field_1%% and %%FIELD_10%% and %%XFIELD_1%%",
      "no placeholder",
  };
  TCustomFields f;
  int rewrites = 0;
  // The table doesn't hold the texts. On a rename it hands the callback a function, and the
  // callback applies it to each text it knows. The lambda refers to texts and rewrites, so both
  // must outlive its use.
  f.SetTextRewriter([&](const TCustomFields::TRewrite& rewrite) {
    ++rewrites;
    for (QString& t : texts) t = rewrite(t);
  });
  f.SetFieldCount(2);
  TCustomRecord* r = f.AddRecord();
  r->SetValue(0, "7");
  r->SetValue(1, "10");

  f.RenameField(0, "Title");
  EXPECT_EQ(f.GetFieldName(0), QString("TITLE"));
  EXPECT_EQ(texts[0], Rtf("Copy %%Title%% of %%FIELD_2%%"));
  // Only a whole name matches, in any letter case. FIELD_10 and XFIELD_1 contain the old name but
  // belong to other fields and stay as they are.
  EXPECT_EQ(texts[1], QString("%%Title%% and %%FIELD_10%% and %%XFIELD_1%%"));
  EXPECT_EQ(texts[2], QString("no placeholder"));
  EXPECT_EQ(ReplaceCustomFields(texts[0], r), Rtf("Copy 7 of 10"));  // matching ignores case

  // A second rename still finds the placeholders the first one wrote.
  f.RenameField(0, "Name");
  // The table now holds TITLE while the texts say Title, so this rename works only because the
  // search ignores case.
  EXPECT_EQ(f.GetFieldName(0), QString("NAME"));
  EXPECT_EQ(texts[0], Rtf("Copy %%Name%% of %%FIELD_2%%"));

  // Names that need escaping in rich text.
  f.RenameField(1, QString::fromUtf8("Ук{у}пно"));
  EXPECT_EQ(f.GetFieldName(1), QString::fromUtf8("УК{У}ПНО"));
  EXPECT_EQ(texts[0], Rtf("Copy %%Name%% of %%\\u1059?\\u1082?\\{\\u1091?\\}\\u1087?\\u1085?\\u1086?%%"));
  EXPECT_EQ(ReplaceCustomFields(texts[0], r), Rtf("Copy 7 of 10"));

  // Nothing happens for the same name or an index beyond the fields.
  const int before = rewrites;
  const QStringList saved = texts;
  // The name equals the stored one, so the callback isn't run, and the texts keep their own
  // spelling, Name.
  f.RenameField(0, "NAME");
  f.RenameField(2, "X");
  f.RenameField(-1, "X");
  EXPECT_EQ(rewrites, before);
  EXPECT_EQ(texts, saved);
  EXPECT_EQ(Dump(f), QString::fromUtf8("NAME|УК{У}ПНО\n- 7|10"));
}

// Printing takes the first unprinted record per copy and marks it printed afterwards.
TEST(CustomFields, NextUnprintedDrivesOneCopyPerRecord) {
  TCustomFields f;
  EXPECT_EQ(f.NextUnprinted(), nullptr);
  f.SetFieldCount(2);
  for (int i = 1; i <= 3; ++i) {
    TCustomRecord* r = f.AddRecord();
    r->SetValue(0, QString::number(i));
    r->SetValue(1, "3");
  }
  // Index 1 is the second record, so the loop below should yield copies 1 and 3 and step over 2.
  f.GetRecord(1)->SetPrinted(true);  // already printed earlier
  QStringList copies;
  while (TCustomRecord* r = f.NextUnprinted()) {
    // Stops the test if marking a record has no effect; the same record would then come back for
    // ever.
    ASSERT_LT(copies.size(), 10);
    copies << ReplaceCustomFields("Copy %%FIELD_1%% of %%FIELD_2%%", r);
    // This is what moves the loop on, as NextUnprinted keeps no position of its own. It comes
    // after the merge, so a copy that was not made leaves its record unprinted.
    r->SetPrinted(true);
  }
  EXPECT_EQ(copies, QStringList({"Copy 1 of 3", "Copy 3 of 3"}));
  EXPECT_EQ(f.NextUnprinted(), nullptr);
  TCustomRecord* fresh = f.AddRecord();
  EXPECT_EQ(f.NextUnprinted(), fresh);
}

TEST(CustomFields, MergeBlockLayout) {
  TCustomFields f;
  f.SetFieldCount(2);
  f.RenameField(1, QString::fromUtf8("Café"));
  TCustomRecord* r = f.AddRecord();
  r->SetValue(0, QString::fromUtf8("5€"));
  r->SetPrinted(true);
  f.AddRecord();
  // The block is the field count and names, then the record count, and for each record a printed
  // byte, a value count and the values. Texts take one byte per character in the Windows Latin
  // code page: é is C9 and the euro sign is 80. The name is in capitals because RenameField stored
  // it so.
  const QByteArray expected = Int32(2) + Str("FIELD_1") + Str("CAF\xC9") + Int32(2) +
                              QByteArray(1, '\x01') + Int32(2) + Str("5\x80") + Str("") +
                              QByteArray(1, '\x00') + Int32(2) + Str("") + Str("");
  EXPECT_EQ(Save(f).toHex(' '), expected.toHex(' '));

  TCustomFields g;
  Load(g, expected);
  EXPECT_EQ(Dump(g), Dump(f));
  EXPECT_EQ(Save(g), expected);

  // The caller's byte order is left as it was.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QDataStream s(&buffer);
  // The numbers in the block must come out lowest byte first even though the stream is set the
  // other way, so saving has to switch the order and then put it back.
  s.setByteOrder(QDataStream::BigEndian);
  f.SaveToStream(s);
  EXPECT_EQ(s.byteOrder(), QDataStream::BigEndian);
  EXPECT_EQ(bytes, expected);
}

TEST(CustomFields, MergeBlockReading) {
  struct Case {
    const char* what;
    QByteArray block;
    QString table;
  };
  // Each record states its own number of values, which may differ from the number of fields.
  // Surplus values are still read, so that the next record starts at the right byte, and then
  // dropped; absent ones become empty. An empty field name is accepted.
  const Case cases[] = {
      {"more values than fields", Int32(1) + Str("A") + Int32(1) + QByteArray(1, '\0') + Int32(3) +
                                      Str("x") + Str("y") + Str("z"),
       "A\n- x"},
      {"fewer values than fields", Int32(2) + Str("A") + Str("B") + Int32(1) + QByteArray(1, '\x02') +
                                       Int32(1) + Str("x"),
       "A|B\nP x|"},  // any non-zero byte is printed
      {"text cut at a zero byte", Int32(1) + Str(QByteArray("AB\0CD", 5)) + Int32(0), "AB"},
      {"no records", Int32(3) + Str("A") + Str("") + Str("C") + Int32(0), "A||C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCustomFields f;
    Load(f, c.block);
    EXPECT_EQ(Dump(f), c.table);
  }

  // At the end of the stream: the records go, the names stay.
  TCustomFields f;
  f.SetFieldCount(2);
  f.AddRecord()->SetValue(0, "x");
  // A stream with no bytes at all is not an error: it stands for a table without stored records.
  Load(f, QByteArray());
  EXPECT_EQ(Dump(f), QString("FIELD_1|FIELD_2"));
}

// A damaged block is refused whole and leaves the table as it was, wherever it breaks.
TEST(CustomFields, DamagedMergeBlockChangesNothing) {
  TCustomFields source;
  source.SetFieldCount(2);
  for (int i = 0; i < 3; ++i) {
    TCustomRecord* r = source.AddRecord();
    r->SetValue(0, QString("value %1").arg(i));
    r->SetPrinted(i == 1);
  }
  const QByteArray good = Save(source);

  TCustomFields f;
  f.SetFieldCount(1);
  f.RenameField(0, "KEEP");
  f.AddRecord()->SetValue(0, "kept");
  const QString before = Dump(f);
  // The loop starts at 1 because an empty block is accepted, and ends before the full size because
  // that block is complete. Each shorter piece breaks off inside a number, a text or a list of
  // records and must be refused.
  for (qsizetype cut = 1; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(Load(f, good.left(cut)), TMergeBlockError);
    // The old names and records must survive even when the break comes near the end, so a reader
    // can't clear or fill the table before the whole block has been checked.
    EXPECT_EQ(Dump(f), before);
  }

  struct Case {
    const char* what;
    QByteArray block;
  };
  // Some counts exceed the bytes that follow. The 100000 fields do have enough data, since 400000
  // zero bytes are that many empty names, so it takes a limit on the count itself to refuse them.
  const Case cases[] = {
      {"negative field count", Int32(-1)},
      {"field count beyond the data", Int32(1000) + Str("A")},
      {"field count beyond any table", Int32(100000) + QByteArray(400000, '\0') + Int32(0)},
      {"negative text length", Int32(1) + Int32(-5)},
      {"text length beyond the data", Int32(1) + Int32(0x7FFFFFFF) + "A"},
      {"negative record count", Int32(0) + Int32(-1)},
      {"record count beyond the data", Int32(0) + Int32(1000000)},
      {"negative value count", Int32(1) + Str("A") + Int32(1) + QByteArray(1, '\0') + Int32(-2)},
      {"too many cells", Int32(5000) + QByteArray(5000 * 4, '\0') + Int32(1000) +
                             [] {
                               QByteArray records;
                               // A record here is five bytes: a printed flag and a value count of
                               // 0. Filled up to 5000 fields each, 1000 of them would grow from a
                               // block of about 25000 bytes to 5 million cells, so the product has
                               // to be limited as well as each count.
                               for (int i = 0; i < 1000; ++i) records += QByteArray(1, '\0') + Int32(0);
                               return records;
                             }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Load(f, c.block), TMergeBlockError);
    EXPECT_EQ(Dump(f), before);
  }
}
