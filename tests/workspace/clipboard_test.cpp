// Cut, copy and paste of label objects between designs and with other programs, and the
// clipboard block read as untrusted input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

#include "core/document/cd_side.h"
#include "core/objects/cd_group.h"
#include "core/objects/circled_text.h"
#include "core/stream/stream_io.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/support/dialog_answers.h"
#include "tests/workspace/doc_support.h"
#include "workspace/document/clipboard.h"
#include "workspace/document/clipboard_block.h"
#include "workspace/document/doc_commands.h"

using namespace doctest;

namespace {

// These tests put data on the application's clipboard, either through a document window's own copy
// and cut or as a hand-made QMimeData, then paste it and compare objects, selection, pixels and
// undo count. EditCut1Execute does both jobs: false copies, true also removes the objects. A new
// document's undo count is 1, the state it starts with, so one recorded change reads as 2. The
// last tests build a valid private block, damage it at known offsets and give it to the decoder.
struct ClipboardFixture : ::testing::Test, DocWindows {
  // The clipboard belongs to the application and outlives a test's windows, so content left over
  // from one test would be pasted by the next.
  void SetUp() override { QGuiApplication::clipboard()->clear(); }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }
  // Draws the part now in view, so two designs compare only while both show the same part.
  static QImage Render(TfrmDoc* d) {
    QImage out;
    d->Label().RenderSide(d->Label().CurrentSide(), out, 100);
    return out;
  }
  // A design holding one object of every kind, the group with two children.
  void FillEveryKind(TfrmDoc* d) {
    TCDSide* s = Front(d);
    TCDImage* p = AddPicture(s, TRect{10, 12, 74, 60});
    // Shadow, lock and transparency are set on one object so that the comparison after a paste has
    // more than untouched fields to look at.
    p->FShadow.Active = true;
    p->FLocked = true;
    p->FTransparency = 30;
    AddText(s, TRect{100, 20, 220, 70}, QStringLiteral("Hello"));
    AddShape(s, TRect{30, 150, 130, 230}, 0x00FF00);
    auto* circled = new TCDCircledText(s);
    circled->SetText(QStringLiteral("Around"));
    s->FObjects->Add(circled);
    AddShape(s, TRect{200, 200, 260, 260}, 0xFF0000);
    AddText(s, TRect{250, 250, 330, 300}, QStringLiteral("Grouped"));
    // The indexes follow the order of adding: picture 0, text 1, shape 2, circled text 3, shape 4,
    // text 5. The last two become the group's children.
    s->FObjects->GetItem(4)->SetSelected(true);
    s->FObjects->GetItem(5)->SetSelected(true);
    auto* group = new TCDObjectGroup(s);
    s->FObjects->Add(group);
    // The group enters the list as number 6; taking in 4 and 5 moves it down to index 4, where the
    // copy test expects it.
    group->GroupSelected();
    s->DeselectAll();
  }
};

// Lists kinds in list order, which is also the stacking order, so comparing two results checks
// both at once. A group counts as one entry; its children are not listed.
std::vector<TObjectTypeTag> Tags(const TCDSide* side) {
  std::vector<TObjectTypeTag> tags;
  for (const TCDObject* o : side->FObjects->FList) tags.push_back(o->TypeTag());
  return tags;
}

TEST_F(ClipboardFixture, CopyAndPasteEveryKindBetweenTwoDesigns) {
  TfrmDoc* a = NewDoc();
  FillEveryKind(a);
  Front(a)->SelectAll();
  // The objects were added directly to the part, past the commands, so they left no step and no
  // modified mark; whatever changes from here on would come from the copy.
  const int stepsBefore = a->UndoCount();
  a->EditCut1Execute(false);
  EXPECT_EQ(a->UndoCount(), stepsBefore) << "copy takes no undo step";
  EXPECT_FALSE(a->Modified());

  TfrmDoc* b = NewDoc();
  b->EditPaste1Execute();
  const TCDSide* sa = Front(a);
  const TCDSide* sb = Front(b);
  // An ASSERT, since the loop below reads both lists up to the first one's count.
  ASSERT_EQ(sb->FObjects->GetCount(), sa->FObjects->GetCount());
  EXPECT_EQ(Tags(sb), Tags(sa));
  for (int i = 0; i < sa->FObjects->GetCount(); ++i) {
    const TCDObject* x = sa->FObjects->GetItem(i);
    const TCDObject* y = sb->FObjects->GetItem(i);
    EXPECT_EQ(y->FBounds, x->FBounds) << i;
    EXPECT_EQ(y->FLocked, x->FLocked) << i;
    EXPECT_EQ(y->FShadow, x->FShadow) << i;
    EXPECT_EQ(y->FTransparency, x->FTransparency) << i;
    EXPECT_TRUE(y->FSelected) << "pasted objects stay selected";
  }
  EXPECT_EQ(static_cast<const TCDObjectGroup*>(sb->FObjects->GetItem(4))->FObjects.GetCount(), 2);
  EXPECT_TRUE(b->Modified());
  // The starting state and one for the whole paste, however many objects it brought.
  EXPECT_EQ(b->UndoCount(), 2);
  // Both designs still have their objects selected, one from SelectAll and one from the paste;
  // clearing both gives the two renderings the same selection state.
  Front(a)->DeselectAll();
  Front(b)->DeselectAll();
  EXPECT_EQ(Render(b), Render(a)) << "the pasted design draws the same pixels";
}

TEST_F(ClipboardFixture, PasteStacksOnTopOfTheObjectsThereAndOnTheCurrentPart) {
  TfrmDoc* a = NewDoc();
  AddShape(Front(a), TRect{10, 10, 50, 50});
  AddText(Front(a), TRect{20, 20, 90, 60});
  Front(a)->SelectAll();
  a->EditCut1Execute(false);

  TfrmDoc* b = NewDoc();
  // The part is chosen by its action's name. The objects were copied from a front, so this shows
  // that a paste goes to the part in view and not to the one of origin.
  b->AViewFrontExecute(QStringLiteral("AViewLabel"));  // the disc
  TCDSide* disc = b->Label().CurrentSide();
  AddPicture(disc, TRect{0, 0, 20, 20});
  b->EditPaste1Execute();
  ASSERT_EQ(disc->FObjects->GetCount(), 3);
  // The picture already there stays at index 0 and the pasted pair follows in its copied order,
  // shape then text.
  EXPECT_EQ(Tags(disc), (std::vector<TObjectTypeTag>{otImage, otShape, otText}));
  EXPECT_FALSE(disc->FObjects->GetItem(0)->FSelected);
  EXPECT_EQ(disc->FObjects->GetItem(1)->FBounds, (TRect{10, 10, 50, 50}));
}

TEST_F(ClipboardFixture, CutOfThreeObjectsTakesOneUndoStep) {
  TfrmDoc* a = NewDoc();
  AddShape(Front(a), TRect{10, 10, 50, 50});
  AddShape(Front(a), TRect{60, 10, 90, 50});
  AddText(Front(a), TRect{20, 80, 90, 120});
  AddShape(Front(a), TRect{200, 200, 220, 220});
  // Makes the present four objects the first state of the history; without it the undo below would
  // go back to a state from before they were added.
  a->StartUndoHistory();
  for (int i = 0; i < 3; ++i) Front(a)->FObjects->GetItem(i)->SetSelected(true);
  a->EditCut1Execute(true);
  EXPECT_EQ(Front(a)->FObjects->GetCount(), 1);
  EXPECT_EQ(a->UndoCount(), 2);
  a->EditUndo1Execute();
  EXPECT_EQ(Front(a)->FObjects->GetCount(), 4);
  a->EditPaste1Execute();
  // Undo restores the design to four objects but leaves the clipboard alone, so the three cut ones
  // can still be pasted: 4 + 3 = 7.
  EXPECT_EQ(Front(a)->FObjects->GetCount(), 7);
}

TEST_F(ClipboardFixture, OneObjectAlsoGoesOutInAPublicFormat) {
  TfrmDoc* a = NewDoc();
  TCDImage* p = AddPicture(Front(a), TRect{0, 0, 64, 48});
  p->SetSelected(true);
  a->EditCut1Execute(false);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data->hasImage());
  // QImage's comparison also looks at the pixel format, so both sides are brought to the same one
  // first.
  const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image, p->Graphic()->Image().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(data->hasFormat(QString::fromLatin1(clipboard::kLabelObjectsMime)));

  Front(a)->DeselectAll();
  TCDText* t = AddText(Front(a), TRect{0, 0, 100, 40}, QStringLiteral("Out there"));
  t->SetSelected(true);
  a->EditCut1Execute(false);
  // Fetched again after each copy, because the earlier pointer may no longer be valid once the
  // clipboard's content has changed.
  data = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(data->text(), QStringLiteral("Out there"));
  EXPECT_TRUE(data->data(QString::fromLatin1(clipboard::kRtfMime)).startsWith("{\\rtf"));
  EXPECT_FALSE(data->hasImage()) << "the clipboard is replaced as a whole";

  // Two objects: only the block.
  Front(a)->SelectAll();
  a->EditCut1Execute(false);
  data = QGuiApplication::clipboard()->mimeData();
  EXPECT_FALSE(data->hasText());
  EXPECT_FALSE(data->hasImage());
}

TEST_F(ClipboardFixture, PasteOfAForeignPictureAtTheTopLeftOrCentredOnTheInsertPoint) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  // A single odd pixel in the corner shows up a picture that arrives flipped or shifted, which a
  // plain colour would hide.
  image.setPixel(0, 0, qRgb(255, 0, 0));
  TfrmDoc* b = NewDoc();
  {
    // The clipboard takes ownership of the object, so there is no delete here or in the other
    // tests.
    auto* data = new QMimeData;
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
  }
  b->EditPaste1Execute();
  ASSERT_EQ(Front(b)->FObjects->GetCount(), 1);
  auto* p = dynamic_cast<TCDImage*>(Front(b)->FObjects->GetItem(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->FBounds, (TRect{0, 0, 40, 30}));
  EXPECT_EQ(p->Graphic()->PixelRgb(0, 0), 0xFF0000u);
  // PixelRgb has red in the high byte: 10, 200, 30 is 0A, C8, 1E.
  EXPECT_EQ(p->Graphic()->PixelRgb(5, 5), 0x0AC81Eu);
  EXPECT_EQ(b->UndoCount(), 2);

  // After a right-click at a canvas point the picture is centred on it.
  const TPoint o = Front(b)->GetZoomedOrigin();
  // The insert point is in canvas coordinates, so the design's origin on the canvas is added to
  // reach design point (200, 150). A 40 x 30 picture centred there runs from 200 - 20 = 180 to 220
  // and from 150 - 15 = 135 to 165.
  b->FInsertPoint = TPoint{o.X + 200, o.Y + 150};
  b->EditPaste1Execute();
  const TRect r = Front(b)->FObjects->GetItem(1)->FBounds;
  EXPECT_EQ(r, (TRect{180, 135, 220, 165}));
}

TEST_F(ClipboardFixture, PasteOfAForeignPngAndOfAHugeOne) {
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 255));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  image.save(&buf, "PNG");
  TfrmDoc* b = NewDoc();
  auto* data = new QMimeData;
  // Offers encoded bytes under a MIME type and no ready QImage, so the paste has to decode them
  // itself.
  data->setData(QStringLiteral("image/png"), png);
  QGuiApplication::clipboard()->setMimeData(data);
  b->EditPaste1Execute();
  ASSERT_EQ(Front(b)->FObjects->GetCount(), 1);
  EXPECT_EQ(Front(b)->FObjects->GetItem(0)->FBounds, (TRect{0, 0, 16, 8}));

  // A PNG header announcing 40000 x 40000 pixels is refused before anything is decoded.
  QByteArray huge = png;
  const char wh[8] = {0, 0, char(0x9C), 0x40, 0, 0, char(0x9C), 0x40};
  // In a PNG the width starts at byte 16, after the 8-byte signature and the header chunk's length
  // and name, and the height follows it. Both are big-endian: 0x9C40 is 40000.
  huge.replace(16, 8, QByteArray(wh, 8));
  auto* hostile = new QMimeData;
  hostile->setData(QStringLiteral("image/png"), huge);
  QGuiApplication::clipboard()->setMimeData(hostile);
  EXPECT_FALSE(b->PasteMimeData(QGuiApplication::clipboard()->mimeData()));
  EXPECT_EQ(Front(b)->FObjects->GetCount(), 1);
}

// The pictures of a paste share one budget of decoded pixels, as a design's do (the pixel cap
// lowered here, so that small pictures show it): those beyond it paste as empty boxes, and a
// message says so.
TEST_F(ClipboardFixture, PastedPicturesBeyondThePixelBudgetArriveEmptyAndAMessageSaysSo) {
  struct Restore {
    // The limit is not tied to a document and would stay lowered for later tests; a destructor
    // resets it even when an ASSERT leaves the test early.
    ~Restore() { imaging::SetPixelLimit(0); }
  } restore;
  imaging::SetPixelLimit(1'000'000);
  TfrmDoc* a = NewDoc();
  // Each picture has 1000 x 700 = 700,000 pixels. The first fits the limit of 1,000,000; a second
  // would make 1,400,000, so it and the third arrive without their picture but still as objects.
  for (int i = 0; i < 3; ++i) AddPicture(Front(a), {10 * i, 10, 10 * i + 100, 80}, 1000, 700);
  Front(a)->SelectAll();
  a->EditCut1Execute(false);
  TfrmDoc* b = NewDoc();
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
  b->EditPaste1Execute();
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_TRUE(answers.texts[0].startsWith("Some pictures were left out")) << answers.texts[0].toStdString();
  ASSERT_EQ(Front(b)->FObjects->GetCount(), 3);
  std::vector<bool> shown;
  for (const TCDObject* o : Front(b)->FObjects->FList) shown.push_back(static_cast<const TCDImage*>(o)->HasPicture());
  EXPECT_EQ(shown, (std::vector<bool>{true, false, false}));
}

TEST_F(ClipboardFixture, PasteOfForeignRichAndPlainText) {
  TfrmDoc* b = NewDoc();
  auto* data = new QMimeData;
  // Rich and plain text are offered together with different words, so the result tells which was
  // taken. In the RTF, cf1 is the first colour after the table's empty default entry, here red.
  data->setData(QStringLiteral("text/rtf"),
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
                "\\f0\\fs40\\cf1 Red words\\par}");
  data->setText(QStringLiteral("plain words"));
  QGuiApplication::clipboard()->setMimeData(data);
  b->EditPaste1Execute();
  ASSERT_EQ(Front(b)->FObjects->GetCount(), 1);
  auto* t = dynamic_cast<TCDText*>(Front(b)->FObjects->GetItem(0));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->GetRichEdit().Text().startsWith(QStringLiteral("Red words")));
  const auto attrs = t->GetRichEdit().CharAttributes(0);
  EXPECT_EQ(attrs.name, QStringLiteral("Courier New"));
  EXPECT_EQ(attrs.color, 0x0000FFu);  // red in the low byte
  EXPECT_FALSE(t->FAutoSize) << "auto size is on only for the first drawing";
  EXPECT_NE(t->FBounds, (TRect{0, 0, 100, 50})) << "the box was fitted to the text";
  // Undo and redo give back the design that was shown.
  const QByteArray shown = b->DesignFileBytes();
  // Comparing the design's file bytes also catches a stored property that no check above looks at.
  b->EditUndo1Execute();
  b->EditRedo1Execute();
  EXPECT_EQ(b->DesignFileBytes(), shown);

  auto* plain = new QMimeData;
  plain->setText(QStringLiteral("just text"));
  QGuiApplication::clipboard()->setMimeData(plain);
  b->EditPaste1Execute();
  ASSERT_EQ(Front(b)->FObjects->GetCount(), 2);
  EXPECT_EQ(static_cast<TCDText*>(Front(b)->FObjects->GetItem(1))->GetRichEdit().Text().trimmed(),
            QStringLiteral("just text"));
}

TEST_F(ClipboardFixture, NothingPasteableChangesNothing) {
  TfrmDoc* b = NewDoc();
  auto* data = new QMimeData;
  data->setData(QStringLiteral("application/x-unknown"), "zzz");
  QGuiApplication::clipboard()->setMimeData(data);
  b->EditPaste1Execute();
  EXPECT_EQ(Front(b)->FObjects->GetCount(), 0);
  EXPECT_FALSE(b->Modified());
  // Still the starting state alone: a paste that finds nothing it can use must not record a step.
  EXPECT_EQ(b->UndoCount(), 1);
}

// ---- the block as untrusted input -------------------------------------------------------------

QByteArray Int32(int32_t v) {
  QByteArray b(4, '\0');
  // Writes the low byte first, so 3 becomes 03 00 00 00. The unsigned cast lets negative values
  // shift cleanly: -8 becomes F8 FF FF FF.
  for (int i = 0; i < 4; ++i) b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
  return b;
}

QByteArray ValidBlock(TCDSide* side) {
  // The two objects live on the stack and are not added to the part, so encoding them leaves the
  // part's object count as it was.
  TCDShape shape(side);
  shape.SetBounds(TRect{1, 2, 30, 40});
  TCDText text(side);
  text.SetText(QStringLiteral("x"));
  return clipboard::EncodeLabelObjects({&shape, &text});
}

struct HostileCase {
  // The name becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Gets a valid block and returns the damaged one. The cases rely on its layout: bytes 0 to 3
  // count the bytes after them, 4 to 7 count the objects, and the first record's tag is at 8 with
  // its data from 12.
  std::function<QByteArray(const QByteArray& valid)> make;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileBlocks : public ClipboardFixture, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileBlocks, PasteNothingAndMarkNothing) {
  TfrmDoc* b = NewDoc();
  // The selected shape is a witness: a paste that cleared the selection or added objects before it
  // had read the whole block would show here.
  AddShape(Front(b), TRect{0, 0, 10, 10})->SetSelected(true);
  const QByteArray valid = ValidBlock(Front(b));
  const QByteArray block = GetParam().make(valid);
  // The decoder reports a bad block by throwing; the paste further down gets the same bytes and
  // must end normally with the design unchanged.
  EXPECT_THROW(clipboard::DecodeLabelObjects(block, Front(b)), TStreamError);

  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(clipboard::kLabelObjectsMime), block);
  QGuiApplication::clipboard()->setMimeData(data);
  b->EditPaste1Execute();
  EXPECT_EQ(Front(b)->FObjects->GetCount(), 1);
  EXPECT_TRUE(Front(b)->FObjects->GetItem(0)->FSelected) << "a failed paste leaves the selection";
  EXPECT_FALSE(b->Modified());
  EXPECT_EQ(b->UndoCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileBlocks,
    ::testing::Values(
        HostileCase{"Empty", [](const QByteArray&) { return QByteArray(); }},
        HostileCase{"ShorterThanTheByteCount", [](const QByteArray&) { return QByteArray("\x05\x00", 2); }},
        HostileCase{"ByteCountPastTheEnd",
                    [](const QByteArray& v) { return Int32(int32_t(v.size())) + v.mid(4); }},
        HostileCase{"NegativeByteCount", [](const QByteArray& v) { return Int32(-8) + v.mid(4); }},
        HostileCase{"HugeByteCount", [](const QByteArray& v) { return Int32(0x7FFFFFFF) + v.mid(4); }},
        HostileCase{"HugeObjectCount",
                    [](const QByteArray& v) { return v.left(4) + Int32(0x7FFFFFF0) + v.mid(8); }},
        HostileCase{"NegativeObjectCount", [](const QByteArray& v) { return v.left(4) + Int32(-1) + v.mid(8); }},
        HostileCase{"MoreObjectsThanRecords", [](const QByteArray& v) { return v.left(4) + Int32(3) + v.mid(8); }},
        HostileCase{"LastRecordCutShort",
                    [](const QByteArray& v) { return Int32(int32_t(v.size() - 4 - 3)) + v.mid(4, v.size() - 7); }},
        HostileCase{"RecordRunsPastTheByteCount",
                    [](const QByteArray& v) { return Int32(int32_t(v.size() - 4 - 10)) + v.mid(4); }},
        HostileCase{"HugeStringLength",
                    [](const QByteArray& v) {
                      // A text whose RTF length claims 1 GB: the last object's string count.
                      // The shape's common part (bounds, lock, transparency, shadow) after
                      // a text's tag, then the length of the text's RTF.
                      QByteArray b = v.left(4) + Int32(1) + Int32(otText) + v.mid(12, 16 + 1 + 4 + 16);
                      // Claims 1,073,741,824 bytes of text where the block ends.
                      b += Int32(0x40000000);
                      // The byte count is corrected to the real length, 53 - 4 = 49, so that the
                      // outer count is consistent and the string length is what has to be caught.
                      b.replace(0, 4, Int32(int32_t(b.size() - 4)));
                      return b;
                    }}),
    [](const ::testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

TEST_F(ClipboardFixture, BytesAfterTheByteCountAreIgnoredAndUnknownTagsReadAsText) {
  TfrmDoc* b = NewDoc();
  const QByteArray valid = ValidBlock(Front(b));
  // The 16 extra bytes lie beyond the stated byte count, so both objects still come out.
  EXPECT_EQ(clipboard::DecodeLabelObjects(valid + QByteArray(16, 'x'), Front(b)).size(), 2u);
  // The second record's tag (text, 1) written as 77: still a text.
  TCDText text(Front(b));
  QByteArray one = clipboard::EncodeLabelObjects({&text});
  // With a single object its tag stands right after the two counts, at byte 8.
  one.replace(8, 4, Int32(77));
  const auto objects = clipboard::DecodeLabelObjects(one, Front(b));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_NE(dynamic_cast<TCDText*>(objects[0].get()), nullptr);
}

}  // namespace
