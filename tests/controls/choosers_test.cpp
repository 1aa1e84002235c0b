// A design's colours and fonts through the program's colour and font dialogs: the dialog opens
// on the design's value and its answer comes back as a design value.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "controls/color_dialog.h"
#include "controls/font_dialog.h"
#include "tests/support/dialog_answers.h"

namespace {

// Each test queues its answers in a ScopedChoiceAnswers, runs the dialog function, then checks the
// value that came back and the starting value the answers object recorded. That object must exist
// before the run, since the run takes its answer from it. A colour crosses as an integer. A font
// goes in through DialogFontOf and comes out through DesignFontOf.
TEST(ColorDialog, OpensOnTheDesignsColourAndAnswersOneOrNothing) {
  testsupport::ScopedChoiceAnswers answers({.colors = {QColor(0x10, 0x20, 0x30), std::nullopt}});
  // The queued answer has red 0x10, green 0x20 and blue 0x30; with red in the low byte that reads
  // 0x302010.
  EXPECT_EQ(RunColorDialog(0x0000FF, nullptr), std::optional<canvas::TColor>(0x302010));
  EXPECT_EQ(RunColorDialog(0x00FF00, nullptr), std::nullopt) << "cancelled";
  ASSERT_EQ(answers.colorStarts.size(), 2u);
  EXPECT_EQ(answers.colorStarts[0], QColor(Qt::red)) << "red is the low byte of a design colour";
  EXPECT_EQ(answers.colorStarts[1], QColor(Qt::green));
}

TEST(FontDialog, ADesignsFontGoesThroughTheDialogAndBack) {
  canvas::Font arial;
  arial.Name = QStringLiteral("Arial");
  arial.Size = 12;
  arial.Style = canvas::fsBold;
  arial.Color = 0x0000FF;
  arial.Charset = 238;
  canvas::Font huge = arial;
  huge.Size = 600;
  canvas::Font sizeless = arial;
  sizeless.Size = 0;
  struct Case {
    const char* what;
    canvas::Font font;
    std::function<void(QFont&)> change;  // what the user does in the dialog
    int shownSize;                       // 0: the dialog's own
    canvas::Font expected;
  };
  canvas::Font italic20 = arial;
  italic20.Size = 20;
  italic20.Style = canvas::fsItalic | canvas::fsUnderline;
  const Case cases[] = {
      {"kept as it was", arial, [](QFont&) {}, 12, arial},
      {"size and styles changed", arial, [](QFont& f) {
         f.setPointSize(20);
         f.setBold(false);
         f.setItalic(true);
         f.setUnderline(true);
       }, 12, italic20},
      {"a size beyond the dialog's, kept", huge, [](QFont&) {}, kMaxDialogPointSize, huge},
      {"no size, kept", sizeless, [](QFont&) {}, 0, sizeless},
  };
  for (const Case& c : cases) {
    // The answer starts from the font given to the dialog, so a case that changes nothing stands
    // for a user who just accepts.
    QFont answer = FontForDialog(DialogFontOf(c.font));
    c.change(answer);
    testsupport::ScopedChoiceAnswers answers({.fonts = {answer}});
    const std::optional<QFont> chosen = RunFontDialog(DialogFontOf(c.font), nullptr);
    ASSERT_TRUE(chosen) << c.what;
    // The design font goes in again beside the answer because a QFont has no colour, and because a
    // size of 600 or 0 must survive an untouched dialog.
    const canvas::Font back = DesignFontOf(*chosen, c.font);
    EXPECT_EQ(back, c.expected) << c.what << ": " << back.Name.toStdString() << " " << back.Size
                                << " style " << int(back.Style);
    ASSERT_EQ(answers.fontStarts.size(), 1u);
    const QFont& shown = answers.fontStarts[0];
    EXPECT_EQ(shown.bold(), (c.font.Style & canvas::fsBold) != 0) << c.what;
    EXPECT_EQ(shown.pointSize(), c.shownSize > 0 ? c.shownSize : QFont(c.font.Name).pointSize()) << c.what;
  }
}

}  // namespace
