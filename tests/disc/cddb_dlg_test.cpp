/*
 * Runs the CD database lookup through its real windows against an HTTP server on the loopback
 * interface that gives scripted replies. A lookup sends a query, lets the user choose when several
 * albums match, then reads the chosen entry; the tests end it at each of these points and check
 * the status line, the button, the messages and the caller's list. The windows are modal and block
 * the test, so whatever answers them is set up before the call that opens them. Discs come from a
 * device hook or a cue image, so no drive is needed.
 */
#include "disc/ui/cddb_dlg.h"
#include "disc/ui/choose_album.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"
#include "tests/disc/disc_test_support.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using disctest::Body;
using testsupport::FindByName;
using disctest::CddbScript;
using loopback::HttpAnswer;
using loopback::LoopbackHttpServer;

// Puts the language back to English whatever the test did.
struct EnglishAfterwards {
  // The language is shared by the whole process. A destructor restores it even when an ASSERT
  // leaves the test early.
  ~EnglishAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

TEST(CddbWindow, ShowsEachStepAndClosesItselfWhenTheAlbumIsRead) {
  QTemporaryDir dir;
  CddbSettings settings;
  settings.drive = disctest::WriteThreeTrackCue(dir);  // read by libcdio like a drive
  // The server must exist before the window, because its address is part of the settings the
  // window is built with. The handler therefore captures this pointer, which is filled in before
  // exec() lets requests arrive.
  TfrmCDDBDlg* window = nullptr;
  QStringList statusAtRequest;
  LoopbackHttpServer server([&](const loopback::RecordedRequest& r) {
    // Notes the status line at the moment of each request, which ties each text to the step it
    // announces: the first to the query, the second to the read.
    statusAtRequest << FindByName<QLabel>(window, "Label1")->text();
    if (r.target.contains("cmd=cddb+query")) return Body("200 rock 7a0b3c0d Artist / Album\r\n");
    return Body(disctest::kEntryReply);
  });
  ASSERT_TRUE(server.Listen());
  settings.server = server.HostAndPort();

  TfrmCDDBDlg dlg(settings);
  window = &dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Read CD database data"));
  EXPECT_EQ(FindByName<QPushButton>(&dlg, "Button3")->text(), QStringLiteral("&Cancel"));
  EXPECT_TRUE(FindByName<QPlainTextEdit>(&dlg, "Memo1")->isReadOnly());
  EXPECT_EQ(FindByName<QPlainTextEdit>(&dlg, "Memo1")->objectName(), QStringLiteral("Memo1"));
  // If the window did not close by itself, this makes exec() return Rejected after 20 seconds, and
  // the check below fails instead of blocking the run.
  QTimer::singleShot(20000, &dlg, &QDialog::reject);  // never hang

  // Nothing is clicked here: the window starts the lookup itself and accepts once the album is
  // read.
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);

  EXPECT_EQ(statusAtRequest, (QStringList{"Finding album...", "Reading data..."}));
  EXPECT_EQ(FindByName<QLabel>(&dlg, "Label1")->text(), QStringLiteral("Done."));
  EXPECT_EQ(FindByName<QPushButton>(&dlg, "Button3")->text(), QStringLiteral("Close"));
  // Artist and album come from the entry that was read; the query's reply said only Artist /
  // Album.
  EXPECT_EQ(dlg.FArtist, QStringLiteral("Some Artist"));
  EXPECT_EQ(dlg.FAlbum, QStringLiteral("Some Album"));
  EXPECT_EQ(dlg.FTracks, (QStringList{"Intro", "A very long title", "End"}));
  const QString memo = FindByName<QPlainTextEdit>(&dlg, "Memo1")->toPlainText();
  // The memo keeps the replies in order, the query's line first and the entry directly after it.
  EXPECT_TRUE(memo.startsWith(QLatin1String("200 rock 7a0b3c0d Artist / Album\n210 rock 7a0b3c0d"))) << memo.toStdString();
  ASSERT_EQ(server.Requests().size(), 2);
  EXPECT_TRUE(server.Requests()[0].target.contains("cmd=cddb+query+0d000803+3+150+300+525+10&"));
}

TEST(CddbWindow, ASuccessfulLookupAppendsTheAlbumAndItsTracks) {
  LoopbackHttpServer server(disctest::CddbHandler(
      {[] { return Body("200 rock 7a0b3c0d Artist / Album\r\n"); }, [] { return Body(disctest::kEntryReply); }}));
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  settings.drive = QStringLiteral("/dev/sr0");
  settings.server = server.HostAndPort();
  CddbSession::Hooks hooks;
  hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  // An entry already in the list shows that the lookup appends and does not replace.
  QStringList list = {QStringLiteral("kept")};

  EXPECT_TRUE(CDDBLookup(list, settings, nullptr, hooks));
  EXPECT_EQ(list, (QStringList{"kept", "Some Artist / Some Album", "Intro", "A very long title", "End"}));
}

// One way for a lookup to fail. The script holds the replies to the query and to the read, and
// message is the start of the text the user must see.
struct FailureCase {
  const char* name;
  CddbScript script;
  bool refused;  // no server at all
  QString message;
  bool noDisc = false;  // the drive is an image that does not exist
};

// GoogleTest finds this by the argument's type and prints the case's name; otherwise it would dump
// the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CddbWindowFailures : public ::testing::TestWithParam<FailureCase> {};

// Each case must show exactly one error, end as canceled, return false and leave the caller's list
// as it was.
TEST_P(CddbWindowFailures, ShowOneMessageAndLeaveTheListAlone) {
  const FailureCase& c = GetParam();
  LoopbackHttpServer server(disctest::CddbHandler(c.script));
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  settings.drive = QStringLiteral("/dev/sr0");
  // A port nobody listens on makes the connection fail. The server above still runs but is not
  // contacted, so its requests are not counted in that case.
  settings.server = c.refused ? QStringLiteral("127.0.0.1:%1").arg(loopback::UnusedPort()) : server.HostAndPort();
  CddbSession::Hooks hooks;
  // Without the device hook the path itself is opened, and that has to fail for this case.
  if (c.noDisc)
    settings.drive = QStringLiteral("/nonexistent/disc.cue");
  else
    hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  // An empty line stands for a cancelled choice, so the chooser window does not open here.
  hooks.choose = [](const QString&) { return QString(); };
  testsupport::ScopedMessageAnswers boxes({dialogs::mrOk});
  // Copied while the window is open: CDDBLookup creates it, and the test can't reach it after the
  // call returns.
  QString status, button;
  // Once the lookup has ended (and its message is answered), the window waits for Close.
  testsupport::ScopedModalAnswer<TfrmCDDBDlg> closer(
      [&](TfrmCDDBDlg& dlg) {
        // Activate it again, as the user would: no second lookup may start.
        dlg.activateWindow();
        // Lets the activation be handled before the texts are read, so a second lookup started by
        // it would show in them or in the query count below.
        QApplication::processEvents();
        status = FindByName<QLabel>(&dlg, "Label1")->text();
        button = FindByName<QPushButton>(&dlg, "Button3")->text();
        // CDDBLookup can't return until the window is closed.
        QTest::mouseClick(FindByName<QPushButton>(&dlg, "Button3"), Qt::LeftButton);
      },
      "lookup window", [&](TfrmCDDBDlg& dlg) { return !dlg.Running() && !boxes.texts.empty(); });
  QStringList list = {QStringLiteral("kept")};

  EXPECT_FALSE(CDDBLookup(list, settings, nullptr, hooks));

  EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
  // Must hold before element 0 is read.
  ASSERT_EQ(boxes.texts.size(), 1u);
  // Compares the beginning only, so a message may go on with details after the expected words.
  EXPECT_TRUE(boxes.texts[0].startsWith(c.message)) << boxes.texts[0].toStdString();
  EXPECT_EQ(boxes.types[0], dialogs::mtError);
  EXPECT_EQ(status, QStringLiteral("Canceled."));
  EXPECT_EQ(button, QStringLiteral("Close"));
  if (!c.refused) {
    int queries = 0;
    for (const auto& r : server.Requests()) queries += r.target.contains("cmd=cddb+query") ? 1 : 0;
    // A missing disc is noticed before anything is sent. In the other cases a second query would
    // mean that activating the window had started the lookup again.
    EXPECT_EQ(queries, c.noDisc ? 0 : 1);
  }
}

// Compared with the program's messages character by character, so the wording has to change in
// both places together.
const QString kConnect = QStringLiteral("Error occured while attempting to connect server!");
const QString kFind = QStringLiteral("Error while trying to find album!");

// A null second reply marks a lookup that must end before an entry is read. The case names become
// part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CddbWindowFailures,
    ::testing::Values(
        FailureCase{"NoMatch", {[] { return Body("202 No match for disc ID 12029203.\r\n"); }, nullptr}, false, kFind},
        FailureCase{"ReadNotFound",
                    {[] { return Body("200 rock 7a0b3c0d Artist / Album\r\n"); },
                     [] { return Body("401 rock 7a0b3c0d No such CD entry in database.\r\n"); }},
                    false, kFind},
        FailureCase{"ChoiceCancelled",
                    {[] { return Body("211 Found inexact matches\r\nrock 1 A / B\r\nmisc 2 A / B\r\n.\r\n"); }, nullptr},
                    false, QStringLiteral("More then one album found!")},
        // A server that answered, but not in the protocol's form, is no connection failure.
        FailureCase{"MatchWithoutDiscId", {[] { return Body("200 rock\r\n"); }, nullptr}, false,
                    QStringLiteral("The CD database server sent a reply that could not be understood.\n\n200 rock")},
        FailureCase{"ServerError", {[] { return HttpAnswer("", 500, "Internal Server Error"); }, nullptr}, false,
                    kConnect},
        FailureCase{"Refused", {}, true, kConnect},
        FailureCase{"NoDisc", {[] { return Body("202 none\r\n"); }, nullptr}, false,
                    QStringLiteral("The drive /nonexistent/disc.cue does not exist."), true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

class CddbWindowCancel : public ::testing::TestWithParam<bool> {};

// Cancel clicked, or the window closed (Escape, the title bar's close box).
TEST_P(CddbWindowCancel, StopsAReplyThatNeverEndsAndClosesWithoutAMessage) {
  const bool byButton = GetParam();
  // The reply never completes, so the lookup can't end on its own and the cancel has to stop it.
  LoopbackHttpServer server([](const auto&) { return loopback::NeverEndingAnswer(); });
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  settings.drive = QStringLiteral("/dev/sr0");
  settings.server = server.HostAndPort();
  TfrmCDDBDlg dlg(settings);
  CddbSession::Hooks hooks;
  hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  // The hooks must be in place before exec(), which starts the lookup.
  dlg.SetHooks(hooks);
  testsupport::ScopedMessageAnswers boxes({});  // no message: a cancel is no error
  // Once the query has reached the server.
  testsupport::ScopedModalAnswer<TfrmCDDBDlg> cancel(
      [&](TfrmCDDBDlg& window) {
        // Both ways must have the same effect; the checks after exec() don't distinguish them.
        if (byButton)
          QTest::mouseClick(FindByName<QPushButton>(&window, "Button3"), Qt::LeftButton);
        else
          QTest::keyClick(&window, Qt::Key_Escape);
      },
      "lookup window", [&](TfrmCDDBDlg&) { return !server.Requests().isEmpty(); });
  QElapsedTimer clock;
  clock.start();

  EXPECT_EQ(dlg.exec(), QDialog::Rejected);

  // The limit shows that cancelling breaks off the transfer. Without it, a window that waited for
  // some long timeout would pass too.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(dlg.FCancelled);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(FindByName<QLabel>(&dlg, "Label1")->text(), QStringLiteral("Canceled."));
  // The query alone was sent; no read follows a cancel.
  EXPECT_EQ(server.Requests().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, CddbWindowCancel, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "CancelButton" : "CloseWindow");
                         });

TEST(CddbWindow, SeveralAlbumsAreOfferedInTheChooser) {
  LoopbackHttpServer server(disctest::CddbHandler(
      {[] {
         // The two lines differ only in their category, so the later read request reveals which
         // one was taken. The final dot ends the list and must not be offered as an album.
         return Body("211 Found inexact matches, list follows (until terminating `.')\r\n"
                     "reggae d50dd30f Various / Ska Island\r\nmisc d50dd30f Various / Ska Island\r\n.\r\n");
       },
       [] { return Body(disctest::kEntryReply); }}));
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  settings.drive = QStringLiteral("/dev/sr0");
  settings.server = server.HostAndPort();
  // The choose hook stays unset, so the real chooser window opens.
  CddbSession::Hooks hooks;
  hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  QStringList offered;
  QString caption, label;
  // A combo box without a selection reports -1, so -2 can only mean that the chooser was never
  // seen.
  int selected = -2;
  testsupport::ScopedModalAnswer<TfrmChooseAlbum> chooser([&](TfrmChooseAlbum& album) {
    TfrmChooseAlbum* dlg = &album;
    caption = dlg->windowTitle();
    label = FindByName<QLabel>(dlg, "Label1")->text();
    selected = FindByName<QComboBox>(dlg, "ComboBox1")->currentIndex();
    for (int i = 0; i < FindByName<QComboBox>(dlg, "ComboBox1")->count(); ++i) offered << FindByName<QComboBox>(dlg, "ComboBox1")->itemText(i);
    // Picks the second line, because the first is preselected and would prove nothing about the
    // choice.
    FindByName<QComboBox>(dlg, "ComboBox1")->setCurrentIndex(1);
    FindByName<QPushButton>(dlg, "Button3")->click();
  });
  QStringList list;

  EXPECT_TRUE(CDDBLookup(list, settings, nullptr, hooks));

  EXPECT_EQ(caption, QStringLiteral("Choose Album"));
  EXPECT_EQ(label, QStringLiteral("Please, choose desired album from list"));
  EXPECT_EQ(offered, (QStringList{"reggae d50dd30f Various / Ska Island", "misc d50dd30f Various / Ska Island"}));
  EXPECT_EQ(selected, 0);
  ASSERT_EQ(server.Requests().size(), 2);
  // misc is the category of the second line, so the choice made in the chooser decided the read.
  EXPECT_TRUE(server.Requests()[1].target.contains("cmd=cddb+read+misc+d50dd30f&"));
  EXPECT_EQ(list.value(0), QStringLiteral("Some Artist / Some Album"));
}

TEST(ChooseAlbumDialog, CancelGivesNoLine) {
  testsupport::ScopedModalAnswer<TfrmChooseAlbum> cancel([](TfrmChooseAlbum& album) {
    TfrmChooseAlbum* dlg = &album;
    FindByName<QPushButton>(dlg, "Button4")->click();
  });
  EXPECT_TRUE(ChooseAlbum(QStringLiteral("211 x\r\nrock 1 A / B\r\nmisc 2 A / B\r\n.")).isEmpty());

  testsupport::ScopedModalAnswer<TfrmChooseAlbum> ok([](TfrmChooseAlbum& album) {
    TfrmChooseAlbum* dlg = &album;
    // Accepting without touching the list returns the first album line, not the 211 header above
    // it.
    FindByName<QPushButton>(dlg, "Button3")->click();
  });
  EXPECT_EQ(ChooseAlbum(QStringLiteral("211 x\r\nrock 1 A / B\r\nmisc 2 A / B\r\n.")), QStringLiteral("rock 1 A / B"));
}

// Both windows speak the current language: captions by the controls' names, and the numbered
// texts of the status line, the button and the messages.
TEST(CddbWindow, TextsFollowTheLanguage) {
  // Declared first and so destroyed last, after the windows and answers of this test are gone.
  EnglishAfterwards restore;
  // Set before the window is built, since its caption and button are checked right after
  // construction.
  lang::SetCurrentLanguage(lang::kSerbian);
  LoopbackHttpServer server(disctest::CddbHandler(
      {[] { return Body("211 Found inexact matches\r\nrock 1 A / B\r\nmisc 2 A / B\r\n.\r\n"); }, nullptr}));
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  settings.drive = QStringLiteral("/dev/sr0");
  settings.server = server.HostAndPort();
  CddbSession::Hooks hooks;
  hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  QStringList chooser;
  testsupport::ScopedModalAnswer<TfrmChooseAlbum> cancelChoice([&](TfrmChooseAlbum& album) {
    TfrmChooseAlbum* dlg = &album;
    chooser << dlg->windowTitle() << FindByName<QLabel>(dlg, "Label1")->text() << FindByName<QPushButton>(dlg, "Button3")->text() << FindByName<QPushButton>(dlg, "Button4")->text();
    FindByName<QPushButton>(dlg, "Button4")->click();
  });
  testsupport::ScopedMessageAnswers boxes({dialogs::mrOk});
  TfrmCDDBDlg dlg(settings);
  dlg.SetHooks(hooks);
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Čitanje podataka iz CD baze"));
  EXPECT_EQ(FindByName<QPushButton>(&dlg, "Button3")->text(), QString::fromUtf8("&Otkaži"));

  // Calls the lookup directly, without exec(). Cancelling the chooser ends it with the message
  // about several albums and the result false.
  EXPECT_FALSE(dlg.Lookup());

  EXPECT_EQ(chooser, (QStringList{QString::fromUtf8("Izbor albuma"), QString::fromUtf8("Izaberite željeni album sa liste"),
                                  QString::fromUtf8("&U redu"), QString::fromUtf8("&Otkaži")}));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], QString::fromUtf8("Pronađeno je više albuma!"));
  EXPECT_EQ(FindByName<QLabel>(&dlg, "Label1")->text(), QString::fromUtf8("Otkazano."));

  // Every text the windows name exists in both languages.
  for (int id : {0, 1, 5, 6, 7, 8, 9, 10}) {
    // The text is looked up in the current language, so the switch has to come before each call.
    // The loop ends each round in English.
    lang::SetCurrentLanguage(lang::kSerbian);
    const QString serbian = lang::Text(TfrmCDDBDlg::kForm, id);
    lang::SetCurrentLanguage(lang::kEnglish);
    const QString english = lang::Text(TfrmCDDBDlg::kForm, id);
    EXPECT_FALSE(english.isEmpty()) << id;
    // Equal texts would mean that a translation is absent and one language stands in for the
    // other.
    EXPECT_NE(serbian, english) << id;
  }
}

}  // namespace
