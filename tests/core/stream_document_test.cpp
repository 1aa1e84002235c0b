// Whole designs through the document stream: sizes, round trips, versions, refusals, hostile
// streams, merge fields and undo snapshots.
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <limits>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/objects/cd_group.h"
#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "core/stream/document_stream.h"
#include "core/document/dvd_box.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"
#include "tests/core/stream_test_support.h"

using namespace streamtest;

namespace {

// Turns the exception of a load that must fail into its kind, so that a caller can compare kinds
// in one line. If the load succeeds, the failure is recorded here first; the ekRefused returned
// afterwards only fills the return value and cannot make a wrong success pass.
TStreamError::TKind LoadError(TCDLabel& l, const QByteArray& data, bool undo = false) {
  try {
    l.LoadFromStream(data, undo);
  } catch (const TStreamError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "the stream was read";
  return TStreamError::ekRefused;
}

}  // namespace

TEST(DocumentStream, NewDesignSavesToTheFixedSizePlusTheSpineTexts) {
  FakeKinds kinds;
  TCDLabel empty;
  const QByteArray bytes = empty.SaveToBytes(false);
  // The spine texts are stored as their rich-text source, which an empty text has too.
  const auto spineLengths = [](const TCDLabel& l) {
    // Only these two spines add a variable length to a new design, so the size checks below can
    // split the stream into a fixed part and this sum.
    return l.FBack->FSpine->GetRichEdit().SaveRtf().size() +
           l.FDVDBox->FSpine->GetRichEdit().SaveRtf().size();
  };
  EXPECT_EQ(bytes.size(), 570 + spineLengths(empty));
  // The header is 64 bytes of length-prefixed, zero-padded texts: the name fills bytes 0 to 50 and
  // the version bytes 51 to 63. "5.02" takes one length byte and four characters, which leaves the
  // 8 zero bytes from 56 on.
  EXPECT_EQ(bytes.left(9), QByteArray("\x08Quillora"));
  EXPECT_EQ(bytes.mid(51, 5), QByteArray("\x04" "5.02"));
  EXPECT_EQ(bytes.mid(56, 8), QByteArray(8, '\0'));

  TCDLabel withSpines;
  withSpines.FBack->FSpine->SetText(QString(37, 'a'));
  withSpines.FDVDBox->FSpine->SetText(QString(101, 'b'));
  EXPECT_EQ(withSpines.SaveToBytes(false).size(), 570 + spineLengths(withSpines));
  // At least, not exactly: the rich-text source holds the 37 and 101 characters and may add markup
  // of its own.
  EXPECT_GE(spineLengths(withSpines), spineLengths(empty) + 37 + 101);
}

// Equal bytes after a second save show that the reader and the writer agree. They cannot show a
// value that both leave out or put in the wrong member, so single values are also checked, among
// them nested objects, a background and merge records.
TEST(DocumentStream, EveryRecordRoundTripsByteForByte) {
  FakeKinds kinds;
  for (bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "snapshot" : "file");
    TCDLabel original;
    BuildRichDesign(original);
    const QByteArray first = original.SaveToBytes(undo);

    TCDLabel copy;
    // A snapshot holds references into the image cache instead of picture bytes, so the second
    // label needs the same cache before it can read one. For a file this makes no difference.
    copy.FImageCache = original.FImageCache;
    copy.LoadFromStream(first, undo);
    EXPECT_EQ(copy.SaveToBytes(undo), first);

    EXPECT_TRUE(copy.FFileList.Equals(original.FFileList));
    EXPECT_EQ(copy.FFileList.Objects(0)->Strings(0), QStringLiteral("Caf\u00e9 song"));
    EXPECT_EQ(copy.FBooklet->PageCount(), 3);
    EXPECT_EQ(copy.FBooklet->FPageIndex, 0);  // the open label's page index, not the stored one
    EXPECT_EQ(copy.FCustomFields->RecordCount(), 2);
    EXPECT_TRUE(copy.FCustomFields->GetRecord(1)->Printed());
    EXPECT_EQ(copy.FCustomFields->GetRecord(1)->GetValue(1), QStringLiteral("second"));
    auto* group = dynamic_cast<TCDObjectGroup*>(copy.FFront->FObjects->GetItem(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->FBounds, (TRect{30, 30, 170, 170}));
    // An object inside a group must point to the side of the label that was loaded, not to the one
    // it was saved from.
    EXPECT_EQ(group->FObjects.GetItem(1)->FSide, copy.FFront);
    auto* bg = dynamic_cast<FakePicture*>(copy.FBack->FBackground.get());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->Picture.Picture->Bytes, QByteArray(300, 'j'));
    EXPECT_TRUE(copy.FBack->FBackgroundSkipsSpines);
    EXPECT_EQ(copy.FBusinessCard->CardShape(), 1);
    EXPECT_DOUBLE_EQ(copy.FSleeveHeight, 5.0);
    EXPECT_EQ(copy.FGroupFont.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(copy.FDVDBox->FSpine->FAngle, -90);
    EXPECT_EQ(copy.FBack->FSpine->GetText(), QStringLiteral("Spine"));
    // The sides' back pointers must lead to this label after the load; a pointer to any other
    // label would dangle once that one is gone.
    for (int i = 0; i < kSideCount; ++i) EXPECT_EQ(copy.GetSide(i)->FLabel, &copy);
  }
}

// Goes from a full design to an empty one, the direction in which leftovers would show: anything
// the load failed to clear would appear in the bytes saved afterwards.
TEST(DocumentStream, LoadingReplacesTheWholeDesign) {
  FakeKinds kinds;
  const QByteArray empty = TCDLabel().SaveToBytes(false);
  TCDLabel l;
  BuildRichDesign(l);
  l.LoadFromStream(empty, false);
  EXPECT_EQ(l.SaveToBytes(false), empty);
  // No merge block: no fields are left from the design before.
  EXPECT_EQ(l.FCustomFields->FieldCount(), 0);
  EXPECT_EQ(l.FCustomFields->RecordCount(), 0);
}

TEST(DocumentStream, OlderVersionsKeepDefaultsRenumberShapesAndShiftDiscAndCard) {
  FakeKinds kinds;
  // What each version brings: card data from 3.3, the newer object layout and shape numbers from
  // 4, sleeve data from 5. Objects on the disc and the card are shifted on reading for every
  // version before 5.02.
  struct Case {
    const char* version;
    bool card, sleeve, v4, shifted;
  };
  const Case cases[] = {
      {"3", false, false, false, true}, {"3.3", true, false, false, true},
      {"4", true, false, true, true},   {"5", true, true, true, true},
      {"5.01", true, true, true, true}, {"5.02", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CurrentStream s;
    s.version = c.version;
    s.frontObjects = Bytes().i32(2).raw(ShapeObject(7, c.v4)).raw(ShapeObject(3, c.v4)).data();
    s.discObjects = Bytes().i32(1).raw(ShapeObject(1, c.v4)).data();
    s.cardObjects = Bytes().i32(1).raw(ShapeObject(1, c.v4)).data();
    TCDLabel l;
    l.LoadFromStream(s.Build(), false);

    // Where the version has no card or sleeve sizes, a new label keeps its defaults; the other
    // values are those the stream carries.
    EXPECT_DOUBLE_EQ(l.FCardWidth, c.card ? 3.0 : label_defaults::CardWidth);
    EXPECT_DOUBLE_EQ(l.FCardCornerDiameter, c.card ? 0.3 : label_defaults::CardCornerDiameter);
    EXPECT_EQ(l.FBusinessCard->CardShape(), c.card ? 1 : 0);
    EXPECT_DOUBLE_EQ(l.FSleeveHeight, c.sleeve ? 5.25 : label_defaults::SleeveHeight);
    // The booklet's draw-list byte exists from 5.01 (stored as 0 here).
    EXPECT_EQ(l.FBooklet->FDrawList, !VersionAtLeast(ParseVersionText(c.version), 5.01));

    auto* seven = dynamic_cast<FakeShape*>(l.FFront->FObjects->GetItem(0));
    auto* three = dynamic_cast<FakeShape*>(l.FFront->FObjects->GetItem(1));
    ASSERT_TRUE(seven && three);
    // Type 7 of the old numbering is 14 today, while 3 means the same in both. From version 4 on
    // the stored number is taken as it is.
    EXPECT_EQ(seven->Shape.ShapeType, c.v4 ? 7 : 14);
    EXPECT_EQ(three->Shape.ShapeType, 3);
    EXPECT_EQ(seven->Shape.Sides, c.v4 ? 8 : 5);
    EXPECT_EQ(seven->FShadow, TObjectShadow());

    // Disc: margin 12 less px(0.02 x 4.6 in) = 9 gives +3; card: 12 - px(0.02 x 3 in) = +6.
    const int disc = c.shifted ? 103 : 100;
    // The objects are stored at 100, 100 with a size of 50, so a shift moves all four edges by the
    // same amount and leaves the size alone: 103 to 153 on the disc, 106 to 156 on the card.
    EXPECT_EQ(l.FDisc->FObjects->GetItem(0)->FBounds, (TRect{disc, disc, disc + 50, disc + 50}));
    if (c.card) {
      const int card = c.shifted ? 106 : 100;
      EXPECT_EQ(l.FBusinessCard->FObjects->GetItem(0)->FBounds,
                (TRect{card, card, card + 50, card + 50}));
    } else {
      // The loop gives every case a card object, but a version 3 design has no card part, so the
      // card must stay empty.
      EXPECT_EQ(l.FBusinessCard->FObjects->GetCount(), 0);
    }
  }
}

// The shift of older discs and cards never carries an object beyond the coordinates a stream
// may hold, so that the design is written and read again (as a file and as a snapshot).
TEST(DocumentStream, ShiftedObjectsStayWithinTheCoordinateRange) {
  struct Case {
    int left, top;
    TRect read;  // the disc object as read (shifted by 3 where there is room)
  };
  // One shift serves both axes and is limited by the edge with the least room. With left at
  // 999,948 the right edge is 999,998, two short of the limit, so top also moves by two, to 102,
  // although it had room for three.
  const Case cases[] = {
      {999'950, 100, {999'950, 100, 1'000'000, 150}},   // right edge at the limit: stays
      {999'947, 100, {999'950, 103, 1'000'000, 153}},   // three to spare: shifts
      {999'948, 100, {999'950, 102, 1'000'000, 152}},   // two to spare: shifts two
      {-1'000'000, 100, {-999'997, 103, -999'947, 153}},  // at the lower limit: shifts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    CurrentStream s;
    s.version = "5.01";
    s.discObjects = Bytes().i32(1).raw(ShapeObject(1, true, c.left, c.top)).data();
    TCDLabel l;
    l.LoadFromStream(s.Build(), false);
    EXPECT_EQ(l.FDisc->FObjects->GetItem(0)->FBounds, c.read);
    // A label that held a coordinate past the limit could be saved but not opened again. The
    // second read must also give the same bounds: the design is now saved in the current version,
    // so no further shift is added.
    for (bool undo : {false, true}) {
      const QByteArray saved = l.SaveToBytes(undo);
      TCDLabel again;
      ASSERT_NO_THROW(again.LoadFromStream(saved, undo));
      EXPECT_EQ(again.FDisc->FObjects->GetItem(0)->FBounds, c.read);
    }
  }
}

TEST(DocumentStream, ShapeTypesBeforeVersionFourAreRenumbered) {
  // Types up to 6 keep their number and later ones move up by 7. The result is capped at 255: 250
  // would become 257, which stored in one byte would wrap to 1 and turn into another shape.
  const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {6, 6}, {7, 14}, {8, 15}, {9, 16}, {250, 255}};
  for (auto [stored, now] : cases) EXPECT_EQ(RenumberOldShapeType(stored), now) << stored;
}

// Covers a version newer than the current one, texts that are not plain decimal numbers (a comma,
// an exponent, a sign, nothing at all), and names and versions that do not belong together. The
// name is compared with its letter case.
TEST(DocumentStream, UnreadableVersionsAreRefusedAndLeaveTheDesignAlone) {
  FakeKinds kinds;
  struct Case {
    QByteArray magic, version;
  };
  const Case cases[] = {
      {"Quillora", "5.03"}, {"Quillora", "abc"},  {"Quillora", ""},     {"Quillora", "5,02"},
      {"Quillora", "1e1"},  {"Quillora", "-4"},   {"Quillora", "2.1"},  {"Veltrane", "2.5"},
      {"Foo", "1.0"},       {"Quillora", "99.0"}, {"quillora", "5.02"},
  };
  TCDLabel l;
  BuildRichDesign(l);
  const QByteArray before = l.SaveToBytes(false);
  for (const Case& c : cases) {
    SCOPED_TRACE((c.magic + " " + c.version).toStdString());
    CurrentStream s;
    QByteArray data = s.Build();
    // Only the 64 header bytes are exchanged. The body stays a valid current one, so the header
    // alone can cause the refusal.
    data.replace(0, 64, Bytes().header(c.magic, c.version).data());
    try {
      l.LoadFromStream(data, false);
      ADD_FAILURE() << "read";
    } catch (const TStreamError& e) {
      EXPECT_EQ(e.Kind(), TStreamError::ekRefused);
      EXPECT_STREQ(e.what(), "File format invalid!");
    }
    EXPECT_EQ(l.SaveToBytes(false), before);
    // The file version is state outside the label, set while a stream is read. It must be back at
    // the current version after a refused load too, or the next reader would decode by the wrong
    // layout.
    EXPECT_DOUBLE_EQ(FileVersion(), 5.02);
  }
}

TEST(DocumentStream, VersionTextIsReadTheSameInEveryLocale) {
  const QLocale saved;
  // Copied into a string because the pointer that setlocale returns may be overwritten by the next
  // call.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  // German writes the decimal point as a comma. Qt and the C library keep separate locales, so
  // both are switched to cover parsing through either.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_DOUBLE_EQ(ParseVersionText("5.02"), 5.02);
  EXPECT_DOUBLE_EQ(ParseVersionText("3.3"), 3.3);
  // A text that is not a version gives 9999, which is above every known version and so is refused
  // like a file from a newer program.
  EXPECT_DOUBLE_EQ(ParseVersionText("5,02"), 9999.0);
  TCDLabel l;
  EXPECT_NO_THROW(l.LoadFromStream(CurrentStream().Build(), false));
  // Both locales belong to the whole process and would affect the tests that follow. The checks
  // above do not leave the function when they fail, so these two lines are still reached.
  std::setlocale(LC_ALL, savedC.c_str());
  QLocale::setDefault(saved);
}

// Cuts the stream after every possible number of bytes, zero included, so that each read in the
// loader meets the end of the data once.
TEST(DocumentStream, EveryTruncationFailsAndLeavesTheDesignAlone) {
  FakeKinds kinds;
  TCDLabel rich;
  BuildRichDesign(rich);
  const QByteArray data = rich.SaveToBytes(false);
  // The same design without merge fields. Since the merge block comes last and is left out when
  // there is nothing to merge, the size of this stream is the offset at which the block starts in
  // the full one.
  TCDLabel withoutMerge;
  BuildRichDesign(withoutMerge);
  withoutMerge.FCustomFields->ClearRecords();
  withoutMerge.FCustomFields->SetFieldCount(0);
  const qsizetype bodyEnd = withoutMerge.SaveToBytes(false).size();

  TCDLabel l;
  // One label takes all the failed loads, so a change left by any of them would still show in the
  // comparison after the loop.
  const QByteArray before = l.SaveToBytes(false);
  for (qsizetype n = 0; n < data.size(); ++n) {
    if (n == bodyEnd) continue;  // a whole design without its (optional) merge block
    try {
      l.LoadFromStream(data.left(n), false);
      ADD_FAILURE() << "a stream cut after " << n << " bytes was read";
    } catch (const TStreamError&) {
    }
  }
  EXPECT_EQ(l.SaveToBytes(false), before);
  EXPECT_DOUBLE_EQ(FileVersion(), 5.02);
}

// Each case damages one value and expects a particular kind of error: a bad value for numbers that
// cannot be right, truncated for plausible numbers that the data cannot satisfy, and too deep for
// nesting.
TEST(DocumentStream, DamagedCountsLengthsAndSizesFailCleanly) {
  FakeKinds kinds;
  // One image object whose stated size and actual number of bytes are set separately, so that they
  // can disagree.
  const auto picture = [](int64_t size, int actual) {
    return Bytes().i32(1).i32(otImage).common(0, 0, 9, 9, true).i32(0).u8(0).u8(1).i64(size)
        .raw(QByteArray(actual, 'x')).data();
  };
  // Each group states one child, the next group, and the innermost states none. The data is well
  // formed, so only the depth can be the reason to refuse it.
  const auto nestedGroups = [](int depth) {
    Bytes b;
    b.i32(1);
    for (int i = 0; i < depth; ++i) b.i32(otGroup).u8(0).i32(i + 1 < depth ? 1 : 0);
    return b.data();
  };
  // Each level holds one entry "f" whose flag announces a sub-list; the last count of zero ends
  // the chain.
  const auto nestedList = [](int depth) {
    Bytes b;
    for (int i = 0; i < depth; ++i) b.i32(1).str("f").u8(1);
    b.i32(0);
    return b.data();
  };
  struct Case {
    const char* name;
    CurrentStream stream;
    TStreamError::TKind kind;
  };
  std::vector<Case> cases;
  // Every case starts from a stream that loads and changes one part of it, so the expected error
  // can come only from that change.
  const auto add = [&](const char* name, auto change, TStreamError::TKind kind) {
    CurrentStream s;
    change(s);
    cases.push_back({name, s, kind});
  };
  add("negative object count", [](CurrentStream& s) { s.frontObjects = Bytes().i32(-1).data(); },
      TStreamError::ekBadValue);
  add("huge object count", [](CurrentStream& s) { s.frontObjects = Bytes().i32(0x7FFFFFFF).data(); },
      TStreamError::ekBadValue);
  // A count of 1000 is acceptable in itself, unlike the one above, but the remaining data cannot
  // hold that many objects, hence the different kind.
  add("more objects than bytes", [](CurrentStream& s) { s.frontObjects = Bytes().i32(1000).data(); },
      TStreamError::ekTruncated);
  // The low 32 bits of this size are 10, exactly the number of bytes that follow. A reader that
  // narrowed the size to 32 bits would take the picture as valid.
  add("picture size beyond 32 bits", [&](CurrentStream& s) { s.frontObjects = picture((int64_t{1} << 32) + 10, 10); },
      TStreamError::ekBadValue);
  add("negative picture size", [&](CurrentStream& s) { s.frontObjects = picture(-1, 0); },
      TStreamError::ekBadValue);
  // The shape sits inside a group, so the range check has to reach nested objects. Its edges still
  // fit in 32 bits, so it is the coordinate limit that refuses them, not an overflow.
  add("bounds far outside", [](CurrentStream& s) {
        s.frontObjects = Bytes().i32(1).i32(otGroup).u8(0).i32(1).raw(ShapeObject(1, true, 2'000'000'000)).data();
      },
      TStreamError::ekBadValue);
  add("groups nested too deeply", [&](CurrentStream& s) { s.frontObjects = nestedGroups(40); },
      TStreamError::ekTooDeep);
  add("sub-lists nested too deeply", [&](CurrentStream& s) { s.list = nestedList(100); },
      TStreamError::ekTooDeep);
  add("negative list count", [](CurrentStream& s) { s.list = Bytes().i32(-5).data(); },
      TStreamError::ekBadValue);
  add("list text longer than the data", [](CurrentStream& s) { s.list = Bytes().i32(1).i32(1000).raw("ab").data(); },
      TStreamError::ekTruncated);
  add("size of zero", [](CurrentStream& s) { s.frontWidth = 0; }, TStreamError::ekBadValue);
  // Every ordered comparison with NaN is false, so a check that only asks whether a size is too
  // small or too large would let it through.
  add("size not a number", [](CurrentStream& s) { s.frontWidth = std::numeric_limits<double>::quiet_NaN(); },
      TStreamError::ekBadValue);
  add("absurd size", [](CurrentStream& s) { s.frontWidth = 1e9; }, TStreamError::ekBadValue);
  add("damaged merge block", [](CurrentStream& s) { s.trailer = Bytes().i32(1).i32(-3).data(); },
      TStreamError::ekBadValue);
  add("merge block with absurd counts", [](CurrentStream& s) { s.trailer = Bytes().i32(0x7FFFFFFF).data(); },
      TStreamError::ekBadValue);

  TCDLabel l;
  // A full design is the target, so a part that was cleared or replaced before the error came up
  // would change the saved bytes.
  BuildRichDesign(l);
  const QByteArray before = l.SaveToBytes(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadError(l, c.stream.Build()), c.kind);
    EXPECT_EQ(l.SaveToBytes(false), before);
  }
}

TEST(DocumentStream, KindsThatAreNotRegisteredFailWithAClearError) {
  FakeKinds kinds;
  kinds.Remove(otShape);
  CurrentStream s;
  s.frontObjects = Bytes().i32(1).raw(ShapeObject(1, true)).data();
  TCDLabel l;
  try {
    l.LoadFromStream(s.Build(), false);
    FAIL() << "read";
  } catch (const TStreamError& e) {
    EXPECT_EQ(e.Kind(), TStreamError::ekUnknownKind);
    // The message gives the path to the failure: the side, the position counted from 1, and the
    // kind. Only this part is compared; the rest of the wording is free to change.
    EXPECT_NE(std::string(e.what()).find("front: object 1: shape"), std::string::npos) << e.what();
  }
}

TEST(DocumentStream, UnknownTypeTagsAreReadAsTexts) {
  FakeKinds kinds;
  CurrentStream s;
  // The record behind tag 77 is laid out as a text, because that is how the loader reads a tag it
  // does not know.
  s.frontObjects = Bytes().i32(1).i32(77).common(1, 2, 3, 4, true).textFields("x", true).data();
  TCDLabel l;
  l.LoadFromStream(s.Build(), false);
  auto* text = dynamic_cast<FakeText*>(l.FFront->FObjects->GetItem(0));
  ASSERT_NE(text, nullptr);
  // The object reports the tag of a text; the 77 is not kept.
  EXPECT_EQ(text->TypeTag(), otText);
}

TEST(DocumentStream, TextIsCutAtAZeroByte) {
  FakeKinds kinds;
  CurrentStream s;
  // The length 13 is given because the literal contains a zero byte: 9 characters before it and 3
  // after. The text ends at the zero, but the reader must still pass over all 13 bytes, or
  // everything behind the text would be read from the wrong place.
  s.frontObjects = Bytes().i32(1).i32(otText).common(1, 2, 3, 4, true)
                       .textFields(QByteArray("{\\rtf1 ab\0cd}", 13), true).data();
  TCDLabel l;
  l.LoadFromStream(s.Build(), false);
  EXPECT_EQ(dynamic_cast<FakeText*>(l.FFront->FObjects->GetItem(0))->Text.Rtf, "{\\rtf1 ab");
}

// Covers both ends of the page index: an open label on a page the new design lacks, and a stream
// that states no pages at all.
TEST(DocumentStream, BookletWithoutPagesGetsOneAndKeepsItsPageIndexInRange) {
  FakeKinds kinds;
  TCDLabel source;
  source.FBooklet->AddPage();
  const QByteArray twoPages = source.SaveToBytes(false);
  QByteArray noPages = TCDLabel().SaveToBytes(false);
  // Booklet record of a new design: visible, draw list, colour, background byte, page count.
  const qsizetype pageCount = noPages.indexOf(Bytes().u8(1).u8(1).i32(0xFFFFFF).u8(0).i32(1).i32(0).data()
                                              , 400) + 7;
  // When the pattern is not found, indexOf gives -1 and the sum is 6, so this stops the test
  // before it patches the wrong place.
  ASSERT_GT(pageCount, 7);
  // Eight bytes make way for four: the page count of 1 goes together with the object count of that
  // page, since a booklet without pages has no such count.
  noPages.replace(pageCount, 8, Bytes().i32(0).data());

  TCDLabel l;
  l.FBooklet->AddPage();
  l.FBooklet->AddPage();
  // The label now has three pages and shows the last. Loading two pages must bring index 2 down to
  // 1.
  l.FBooklet->SetPageIndex(2);
  l.LoadFromStream(twoPages, false);
  EXPECT_EQ(l.FBooklet->PageCount(), 2);
  EXPECT_EQ(l.FBooklet->FPageIndex, 1);
  // The booklet's object list is that of the shown page, so it has to be set again after the pages
  // are replaced; the old pointer would lead into a page that is gone.
  EXPECT_EQ(l.FBooklet->FObjects, l.FBooklet->FPages[1].get());
  l.LoadFromStream(noPages, false);
  EXPECT_EQ(l.FBooklet->PageCount(), 1);
  EXPECT_EQ(l.FBooklet->FPageIndex, 0);
}

TEST(DocumentStream, ReadersSeeTheStreamVersionWhileReading) {
  FakeKinds kinds;
  std::vector<double> seen;
  // The factory runs in the middle of a load, which makes it a place to see the version that
  // object readers get.
  TObjectFactory previous = RegisterObjectKind(otShape, [&seen](TCDSide* side) {
    seen.push_back(FileVersion());
    return std::make_unique<FakeShape>(side);
  });
  CurrentStream s;
  s.version = "4";
  s.frontObjects = Bytes().i32(1).raw(ShapeObject(1, true)).data();
  TCDLabel l;
  l.LoadFromStream(s.Build(), false);
  // Put back before the ASSERT, which would leave the function: the factory registered above
  // writes into a local vector.
  RegisterObjectKind(otShape, previous);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_DOUBLE_EQ(seen[0], 4.0);
  EXPECT_DOUBLE_EQ(FileVersion(), 5.02);
}

TEST(DocumentStream, SnapshotsReferToSharedPicturesAndCopyOnlyChangedOnes) {
  FakeKinds kinds;
  TCDLabel l;
  auto* pic = AddTo<FakePicture>(l.FFront, *l.FFront->FObjects, {0, 0, 10, 10});
  // 4 MiB of picture data, so a snapshot below 1000 bytes cannot contain it.
  pic->Picture.Picture = Picture(ifPng, 4 << 20, 'p');
  const TStoredPicture* stored = pic->Picture.Picture.get();

  const QByteArray first = l.SaveToBytes(true);
  EXPECT_LT(first.size(), 1000);  // the picture's bytes stay out of the snapshot
  ASSERT_EQ(l.FImageCache.size(), 1u);
  EXPECT_EQ(l.FImageCache[0].get(), stored);  // shared, not copied
  // Saving again without a change gives the same bytes, because the picture keeps its place in the
  // cache and is not entered twice.
  EXPECT_EQ(l.SaveToBytes(true), first);
  EXPECT_EQ(l.FImageCache.size(), 1u);

  // Undo to the snapshot: the picture comes back from the cache, and the next snapshot of
  // the unchanged picture adds nothing.
  l.LoadFromStream(first, true);
  auto* back = dynamic_cast<FakePicture*>(l.FFront->FObjects->GetItem(0));
  ASSERT_NE(back, nullptr);
  // The same address, not merely equal bytes: undo takes the shared picture from the cache without
  // copying it.
  EXPECT_EQ(back->Picture.Picture.get(), stored);
  EXPECT_EQ(l.SaveToBytes(true), first);
  EXPECT_EQ(l.FImageCache.size(), 1u);

  // The flag decides, not the content: the bytes are still the same here, yet the next snapshot
  // adds a second entry. The first one stays, because earlier snapshots refer to it by its index.
  back->Picture.Modified = true;  // the picture changed
  l.SaveToBytes(true);
  EXPECT_EQ(l.FImageCache.size(), 2u);

  // Snapshots taken before the reset can no longer find their pictures. A picture still in the
  // design is entered again by the next snapshot.
  l.ResetImageCache();
  EXPECT_TRUE(l.FImageCache.empty());
  l.SaveToBytes(true);
  EXPECT_EQ(l.FImageCache.size(), 1u);

  // A file always carries the bytes.
  EXPECT_GT(l.SaveToBytes(false).size(), 4 << 20);
}

TEST(DocumentStream, SnapshotWithABadCacheIndexFails) {
  FakeKinds kinds;
  TCDLabel l;
  AddTo<FakePicture>(l.FFront, *l.FFront->FObjects, {0, 0, 10, 10})->Picture.Picture =
      Picture(ifBitmap, 10, 'b');
  const QByteArray snapshot = l.SaveToBytes(true);
  TCDLabel other;  // its cache is empty
  // The snapshot refers to a picture by its index, and an index outside the cache has to end in an
  // error rather than a read past its end.
  EXPECT_EQ(LoadError(other, snapshot, true), TStreamError::ekBadValue);
}

TEST(DocumentStream, MergeFieldsAreWrittenOnlyWhenThereIsSomethingToMerge) {
  FakeKinds kinds;
  TCDLabel l;
  const qsizetype plain = l.SaveToBytes(false).size();
  l.FCustomFields->SetFieldCount(1);  // one field, no record: nothing to merge
  EXPECT_EQ(l.SaveToBytes(false).size(), plain);
  l.FCustomFields->AddRecord()->SetValue(0, QStringLiteral("x"));
  const QByteArray withBlock = l.SaveToBytes(false);
  // The block adds 29 bytes. The 7 is the default name FIELD_1 and the final 1 is the value "x",
  // each behind a four-byte length; the single byte in the middle belongs to the record.
  EXPECT_EQ(withBlock.size(), plain + 4 + 4 + 7 + 4 + 1 + 4 + 4 + 1);
  TCDLabel copy;
  copy.LoadFromStream(withBlock, false);
  EXPECT_EQ(copy.FCustomFields->GetFieldName(0), QStringLiteral("FIELD_1"));
  EXPECT_EQ(copy.FCustomFields->GetRecord(0)->GetValue(0), QStringLiteral("x"));
}

// Values the stream does not carry come from the open design, not from the defaults. Each value is
// therefore set to something other than its default before a version 3 stream is loaded.
TEST(DocumentStream, PartsAndSizesAVersionDoesNotCarryKeepTheOpenDesignsValues) {
  FakeKinds kinds;
  TCDLabel l;
  l.SetSizeValue(svSleeveWidth, 6.0);
  l.SetSizeValue(svCardWidth, 3.5);
  l.FBusinessCard->SetCardShape(1);
  l.FFront->SetBackgroundSkipsSpines(true);
  l.UpdateSideSizes();
  AddShape(l.FSleeve, *l.FSleeve->FObjects, {1, 1, 5, 5}, 1);
  AddShape(l.FBusinessCard, *l.FBusinessCard->FObjects, {1, 1, 5, 5}, 1);
  // Kept to show that the side itself survives the load, so that pointers to it held elsewhere
  // stay valid.
  TCDSide* sleeve = l.FSleeve;
  CurrentStream s;
  s.version = "3";
  s.frontObjects = Bytes().i32(1).raw(ShapeObject(1, false)).data();
  l.LoadFromStream(s.Build(), false);
  EXPECT_EQ(l.FFront->FObjects->GetCount(), 1);
  EXPECT_TRUE(l.FFront->FBackgroundSkipsSpines);  // no background byte: kept
  EXPECT_DOUBLE_EQ(l.FSleeveWidth, 6.0);
  EXPECT_DOUBLE_EQ(l.FCardWidth, 3.5);
  EXPECT_EQ(l.FBusinessCard->CardShape(), 1);
  EXPECT_EQ(l.FSleeve, sleeve);
  EXPECT_EQ(l.FSleeve->FObjects->GetCount(), 1);
  EXPECT_EQ(l.FBusinessCard->FObjects->GetCount(), 1);
  // The kept width must also reach the side's geometry: its rectangle is two sleeve widths across.
  EXPECT_EQ(l.FSleeve->FRect.Right, 2 * InchesToPixels(0, 6.0));
}

TEST(DocumentStream, AKindsOwnFailureBecomesAStreamErrorNamingIt) {
  FakeKinds kinds;
  class Failing : public FakeShape {
   public:
    using FakeShape::FakeShape;
    void LoadFromStream(TStreamReader& r) override {
      // Reads its record completely before failing, so the error comes from the kind itself and
      // not from the data running out.
      FakeShape::LoadFromStream(r);
      throw std::runtime_error("does not decode");
    }
  };
  TObjectFactory previous = RegisterObjectKind(otShape, MakeObjectFactory<Failing>());
  CurrentStream s;
  s.frontObjects = Bytes().i32(1).raw(ShapeObject(1, true)).data();
  TCDLabel l;
  try {
    l.LoadFromStream(s.Build(), false);
    ADD_FAILURE() << "read";
  } catch (const TStreamError& e) {
    EXPECT_EQ(e.Kind(), TStreamError::ekBadValue);
    // An exception of another type is turned into a stream error, with the path put before its own
    // text. Callers then need to catch only one type.
    EXPECT_STREQ(e.what(), "front: object 1: shape: does not decode");
  }
  // Reached after a failed check too, since nothing above leaves the function; the failing kind
  // must not stay registered for later tests.
  RegisterObjectKind(otShape, previous);
}

// Zoom, shown side and canvas belong to the open view and are not taken from the stream, whereas
// masks depend on the sizes and have to be built again after a load.
TEST(DocumentStream, AViewedLabelKeepsItsViewAndGetsMasksOfTheNewShapes) {
  FakeKinds kinds;
  QImage image(1200, 1200, QImage::Format_RGB32);
  canvas::Canvas c(&image);
  TCDLabel viewed(&c);
  viewed.SetZoom(50);
  viewed.SetCurrentSide(siDisc);
  CurrentStream s;
  s.frontWidth = 3.0;
  viewed.LoadFromStream(s.Build(), false);
  EXPECT_EQ(viewed.FZoom, 50);
  EXPECT_EQ(viewed.FCurrentSide, siDisc);
  EXPECT_EQ(viewed.FCanvas, &c);
  for (int i = 0; i < kSideCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(viewed.GetSide(i)->FOrigin, (TPoint{20, 20}));
    EXPECT_FALSE(viewed.GetSide(i)->FMask.isNull());
  }
  // 3 inches at 96 pixels each make 288. The rectangle does not include the zoom of 50.
  EXPECT_EQ(viewed.FFront->FRect.Right, 288);
  // The same masks as a label given those sizes directly.
  QImage image2(1200, 1200, QImage::Format_RGB32);
  canvas::Canvas c2(&image2);
  TCDLabel direct(&c2);
  direct.SetZoom(50);
  direct.SetSizeValue(svFrontWidth, 3.0);
  direct.UpdateSideSizes();
  EXPECT_EQ(viewed.FFront->FMask, direct.FFront->FMask);
  TCDLabel defaults(&c2);
  defaults.SetZoom(50);
  defaults.UpdateSideSizes();
  // Makes the comparison above meaningful: a mask left over from the default size would differ
  // from the one for 3 inches.
  EXPECT_NE(viewed.FFront->FMask, defaults.FFront->FMask);
}

// Records are written one after another with no header or count, and read back onto another side
// than the one they were made for.
TEST(DocumentStream, TaggedObjectRecordsStandAloneAsTheClipboardUsesThem) {
  FakeKinds kinds;
  TCDLabel l;
  TCDObjectList objects;
  AddShape(l.FFront, objects, {1, 2, 3, 4}, 5);
  auto* group = new TCDObjectGroup(l.FFront);
  AddTo<FakeText>(l.FFront, group->FObjects, {10, 10, 20, 20})->Text.Rtf = "t";
  // Takes the group's bounds from its only child, which is where the 10, 10, 20, 20 checked below
  // comes from.
  group->UpdateBounds();
  objects.Add(group);
  TStreamWriter w;
  for (TCDObject* obj : objects.FList) WriteTaggedObject(w, *obj);

  TStreamReader r(w.Data());
  auto shape = ReadTaggedObject(r, l.FInside);
  auto copy = ReadTaggedObject(r, l.FInside);
  // Each record has to use up exactly its own bytes, as nothing between them would let a reader
  // find the next one.
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(shape->FBounds, (TRect{1, 2, 3, 4}));
  EXPECT_EQ(shape->FSide, l.FInside);
  auto* g = dynamic_cast<TCDObjectGroup*>(copy.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->FBounds, (TRect{10, 10, 20, 20}));
  // The new side must be passed down to the objects inside a group as well, not just to the group.
  EXPECT_EQ(g->FObjects.GetItem(0)->FSide, l.FInside);
}
