// Texts loaded from the same bytes share one parsed document until one of them changes: every
// change stays in the text that made it, and every save gives the bytes an unshared text gives.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_writer.h"
#include "rtf_test_util.h"

using richtext::ParaAlignment;
using richtext::TRichText;

namespace {

const QByteArray kTwoParagraphs = R"({\rtf1{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset238 Tahoma;}}{\colortbl ;\red0\green0\blue255;}
\pard\qc\f0\fs20 small\fs24 big\par\pard\qr\f1\cf1\b second\par})";

struct Edit {
  const char* name;
  std::function<void(TRichText&)> apply;
};

const Edit kEdits[] = {
    {"insert", [](TRichText& t) { t.SetSelection(2, 3); t.InsertText(QStringLiteral("XY")); }},
    {"colour", [](TRichText& t) { t.SetSelection(0, 4); t.SetSelColor(0x00FF00); }},
    {"size each", [](TRichText& t) { t.SelectAll(); t.ChangeSelSizeEach(3); }},
    {"alignment", [](TRichText& t) { t.SetSelection(12, 1); t.SetAlignment(ParaAlignment::Left); }},
    {"all alignment", [](TRichText& t) { t.SetAllAlignment(ParaAlignment::Right); }},
    {"plain text", [](TRichText& t) { t.SetText(QStringLiteral("one\r\ntwo")); }},
    {"through the document", [](TRichText& t) {
       QTextDocument* shown = t.Document();
       shown->documentLayout();  // as an editor showing it has
       QTextCursor c(shown);
       c.insertText(QStringLiteral("typed "));
     }},
};

TEST(ParsedTexts, AnEditChangesOnlyItsTextAndSavesAsAnUnsharedTextDoes) {
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.name);
    TRichText::ClearParsedCache();
    // The reference: parsed on its own (nothing kept), then edited.
    auto alone = rtftest::Load(kTwoParagraphs);
    TRichText::ClearParsedCache();
    auto a = rtftest::Load(kTwoParagraphs);
    auto b = rtftest::Load(kTwoParagraphs);
    ASSERT_TRUE(a->SharesDocument());
    ASSERT_TRUE(b->SharesDocument());
    EXPECT_EQ(std::as_const(*a).Document(), std::as_const(*b).Document())
        << "the second load parsed again";
    const QByteArray original = b->SaveRtf();
    const uint64_t generation = a->Generation();
    a->SetSelection(1, 0);
    alone->SetSelection(1, 0);
    edit.apply(*a);
    edit.apply(*alone);
    EXPECT_GT(a->Generation(), generation);
    EXPECT_EQ(a->SaveRtf(), alone->SaveRtf());
    EXPECT_EQ(a->Text(), alone->Text());
    EXPECT_EQ(b->SaveRtf(), original);
    EXPECT_NE(a->SaveRtf(), original);
    // A third load of the original bytes still finds the text as it was read.
    EXPECT_EQ(rtftest::Load(kTwoParagraphs)->SaveRtf(), original);
  }
}

TEST(ParsedTexts, AKeptTextSavesItsBytesWithoutWritingAgainAndSharedTextsRender) {
  TRichText::ClearParsedCache();
  auto first = rtftest::Load(kTwoParagraphs);
  const QByteArray saved = first->SaveRtf();
  // Another writer's bytes: a second text from them saves what writing the document gives.
  auto second = rtftest::Load(kTwoParagraphs);
  EXPECT_NE(saved, kTwoParagraphs);
  EXPECT_EQ(second->SaveRtf(), richtext::WriteRtf(*std::as_const(*second).Document()));
  auto again = rtftest::Load(saved);   // our own output: kept as what saves to these bytes
  auto twice = rtftest::Load(saved);
  EXPECT_EQ(again->SaveRtf(), saved);
  EXPECT_EQ(twice->SaveRtf(), saved);
  QImage x(200, 80, QImage::Format_RGB32), y(200, 80, QImage::Format_RGB32);
  x.fill(Qt::white);
  y.fill(Qt::white);
  again->Render(x, x.rect(), 100);
  TRichText::ClearParsedCache();  // the shared document lives on in its texts
  auto fresh = rtftest::Load(saved);
  fresh->Render(y, y.rect(), 100);
  twice->Render(x, x.rect(), 100);
  EXPECT_EQ(x, y);
}

TEST(ParsedTexts, PlainTextWithAnAlignmentIsSetTextThenSetAllAlignment) {
  for (ParaAlignment a : {ParaAlignment::Left, ParaAlignment::Center, ParaAlignment::Right}) {
    TRichText one, two;
    one.SetText(QStringLiteral("Text...\r\nsecond"));
    one.SetAllAlignment(a);
    two.SetPlainText(QStringLiteral("Text...\r\nsecond"), a);
    EXPECT_EQ(one.SaveRtf(), two.SaveRtf());
  }
}

// The RTF of a text of its own for each number, of about `bytes` bytes.
QByteArray NumberedRtf(int n, int bytes) {
  QByteArray body = "Track " + QByteArray::number(n) + " ";
  while (body.size() < bytes) body += "artist name ";
  return R"({\rtf1{\fonttbl{\f0\fcharset0 Arial;}}\pard\qc\f0\fs20 )" + body + R"(\par})";
}

// Loading many distinct texts again (an undo in a design of thousands of texts) finds every one
// of them: the store is bounded by memory, not by a count of texts.
TEST(ParsedTexts, ThousandsOfTextsAreAllFoundAgain) {
  TRichText::ClearParsedCache();
  constexpr int kTexts = 6000;
  std::vector<std::unique_ptr<TRichText>> first, again;
  for (int i = 0; i < kTexts; ++i) {
    first.push_back(std::make_unique<TRichText>());
    first.back()->LoadRtf(NumberedRtf(i, 30));
  }
  for (int i = 0; i < kTexts; ++i) {
    again.push_back(std::make_unique<TRichText>());
    again.back()->LoadRtf(NumberedRtf(i, 30));
  }
  int shared = 0;
  for (int i = 0; i < kTexts; ++i)
    shared += std::as_const(*again[i]).Document() == std::as_const(*first[i]).Document();
  EXPECT_EQ(shared, kTexts);
  TRichText::ClearParsedCache();
}

// Texts beyond the memory the store may hold still load and save alike; the least recently
// used are parsed again.
TEST(ParsedTexts, TheStoreHoldsABoundedAmountOfMemory) {
  TRichText::ClearParsedCache();
  constexpr int kTexts = 2500;  // about 110 KB kept each: far beyond the store
  std::vector<std::unique_ptr<TRichText>> first;
  for (int i = 0; i < kTexts; ++i) {
    first.push_back(std::make_unique<TRichText>());
    first.back()->LoadRtf(NumberedRtf(i, 20000));
  }
  TRichText early, late;
  early.LoadRtf(NumberedRtf(0, 20000));
  late.LoadRtf(NumberedRtf(kTexts - 1, 20000));
  EXPECT_NE(std::as_const(early).Document(), std::as_const(*first.front()).Document());
  EXPECT_EQ(std::as_const(late).Document(), std::as_const(*first.back()).Document());
  EXPECT_EQ(early.SaveRtf(), first.front()->SaveRtf());
  TRichText::ClearParsedCache();
}

TEST(ParsedTexts, ADocumentHandedOutStaysTheOneInUse) {
  TRichText::ClearParsedCache();
  TRichText t;
  QTextDocument* shown = t.Document();  // an editor shows it
  t.LoadRtf(kTwoParagraphs);
  EXPECT_EQ(t.Document(), shown);
  t.SetText(QStringLiteral("plain"));
  EXPECT_EQ(t.Document(), shown);
  EXPECT_EQ(shown->toPlainText(), QStringLiteral("plain"));
  auto other = rtftest::Load(kTwoParagraphs);
  EXPECT_NE(other->Document(), shown);
}

}  // namespace

namespace {

// Loading a text again from the bytes it holds (an undo step that did not touch it) changes
// nothing: its generation, and so its kept layouts, stay.
TEST(ParsedTexts, LoadingTheSameTextAgainChangesNothing) {
  TRichText::ClearParsedCache();
  TRichText t;
  t.LoadRtf(kTwoParagraphs);
  const uint64_t loaded = t.Generation();
  t.LoadRtf(kTwoParagraphs);
  EXPECT_EQ(t.Generation(), loaded);
  const QByteArray saved = t.SaveRtf();
  t.LoadRtf(saved);
  const uint64_t ours = t.Generation();
  t.LoadRtf(saved);
  EXPECT_EQ(t.Generation(), ours);
  EXPECT_EQ(t.SaveRtf(), saved);
  // An edited text loaded from what it saves stays as it is too.
  t.SetSelection(0, 3);
  t.SetSelColor(0x0000FF);
  const QByteArray edited = t.SaveRtf();
  const uint64_t afterEdit = t.Generation();
  t.LoadRtf(edited);
  EXPECT_EQ(t.Generation(), afterEdit);
  EXPECT_EQ(t.SaveRtf(), edited);
  // Other bytes are a change.
  t.LoadRtf(kTwoParagraphs);
  EXPECT_GT(t.Generation(), afterEdit);
  EXPECT_TRUE(t.ReadsSharedContent());
}

}  // namespace
