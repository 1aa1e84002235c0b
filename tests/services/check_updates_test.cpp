// The update check window against a server on 127.0.0.1, and the once-a-day schedule.
#include "services/frm_check_updates.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/settings/registry_center.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/shell/folders.h"
#include "services/version.h"
#include "tests/loopback/loopback_http_server.h"

#include "tests/services/services_support.h"

namespace {

TEST(UpdateSchedule, OnceADayWhenTurnedOn) {
  const QDateTime noon(QDate(2026, 12, 12), QTime(12, 0));
  const double today = DateTimeToDays(noon);
  EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 31), QTime(6, 0))), 1.25);
  const struct {
    bool autoCheck;
    double last;
    bool due;
  } cases[] = {
      {true, 0, true},            // never checked
      {true, today - 0.5, false}, // this morning
      {true, today - 1.01, true}, // yesterday before this hour
      {false, 0, false},          // turned off
      {true, today + 3, false},   // a clock set back
  };
  for (const auto& c : cases) EXPECT_EQ(AutoCheckDue(c.autoCheck, c.last, noon), c.due) << c.last;
}

class CheckUpdatesWindow : public servicestest::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    server = std::make_unique<loopback::LoopbackHttpServer>([this](const loopback::RecordedRequest& r) {
      if (r.target.startsWith("/updates/vtnxfree.html"))
        return loopback::HttpAnswer(
            "<META NAME=\"mxProduct\" CONTENT=\"Quillora\">\n<META NAME=\"mxVersion\" CONTENT=\"" +
            pageVersion + "\">\n<META NAME=\"mxClientSideName\" CONTENT=\"quillora-setup.bin\">\n"
            "<META NAME=\"mxDownload\" CONTENT=\"http://" + server->HostAndPort().toUtf8() + "/setup.bin\">\n");
      if (r.target == "/setup.bin")
        return loopback::HttpAnswer("installer", 200, "OK", {{"Content-Length", "9"}});
      return loopback::HttpAnswer("", 404, "Not Found");
    });
    ASSERT_TRUE(server->Listen());
    previous = dialogs::SetMessageHook([this](const QString& text, dialogs::TMsgDlgType, int) {
      messages << text;
      return answer;
    });
  }
  void TearDown() override {
    dialogs::SetMessageHook(previous);
    SettingsFixture::TearDown();
  }
  // A window on the test server, checked at once.
  std::unique_ptr<TfrmCheckUpdates> Check(bool automatic, const QString& serverAddress = {}) {
    auto w = std::make_unique<TfrmCheckUpdates>(center->Values());
    w->FAutomatic = automatic;
    w->SetServer(serverAddress.isEmpty() ? "http://" + server->HostAndPort() : serverAddress);
    w->ShowInfo = [this](const QString&, const QByteArray& page) {
      shownPage = page;
      return true;
    };
    w->show();
    w->StartCheck();
    return w;
  }

  std::unique_ptr<loopback::LoopbackHttpServer> server;
  dialogs::MessageHook previous;
  QStringList messages;
  int answer = dialogs::mrYes;
  QByteArray pageVersion;
  QByteArray shownPage;
};

TEST_F(CheckUpdatesWindow, ManualUpToDateStaysOpenWithClose) {
  pageVersion = GetVersionString().toUtf8();
  auto w = Check(false);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->findChild<QLabel*>("Label6")->text(), "You have the latest version");
  EXPECT_EQ(w->findChild<QPushButton*>("CloseBtn")->text(), "&Close");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_GT(center->Values().GetDouble("LastAutoCheck"), 0);
  // The running version is in the address asked for.
  ASSERT_FALSE(server->Requests().isEmpty());
  EXPECT_TRUE(server->Requests().first().target.endsWith("ed=free&ver=" + GetVersionString().toUtf8()));
}

TEST_F(CheckUpdatesWindow, AutomaticUpToDateOrFailingClosesSilently) {
  pageVersion = GetVersionString().toUtf8();
  EXPECT_FALSE(Check(true)->isVisible());
  EXPECT_FALSE(Check(true, "http://127.0.0.1:1")->isVisible());
  EXPECT_TRUE(messages.isEmpty());
  // A manual check that fails says so, once.
  auto w = Check(false, "http://127.0.0.1:1");
  EXPECT_EQ(messages, QStringList{"Error accessing data from the web!"});
}

TEST_F(CheckUpdatesWindow, ANewerVersionIsDownloadedAndTheUserToldWhere) {
  pageVersion = "99.0.0.0";
  auto w = Check(false);
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].contains("Do you want to see what's new?"));
  const QString file = dir.filePath("user/Update/quillora-setup.bin");
  EXPECT_TRUE(messages[1].contains(file)) << messages[1].toStdString();
  EXPECT_TRUE(shownPage.contains("mxVersion"));
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_FALSE(QFileInfo(file).isExecutable());
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(CheckUpdatesWindow, NoToTheQuestionDownloadsNothing) {
  pageVersion = "99.0.0.0";
  answer = dialogs::mrNo;
  auto w = Check(false);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(shownPage.isEmpty());
  EXPECT_FALSE(QDir(dir.filePath("user/Update")).exists() &&
               !QDir(dir.filePath("user/Update")).isEmpty());
}

}  // namespace

// The window is as tall as what it shows, and grows when the download's progress appears.
TEST(CheckUpdatesLayout, TheWindowHasNoEmptyAreaBelowItsTexts) {
  QTemporaryDir dir;
  TRegistryCenter center(dir.filePath("registry.json"));
  settings::SetupProgramSettings(center);
  TfrmCheckUpdates w(center.Values());
  if (auto* timer = w.findChild<QTimer*>("Timer1")) timer->stop();  // no check
  w.setAttribute(Qt::WA_DontShowOnScreen);
  w.show();
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_LE(w.height(), w.sizeHint().height());
  const int before = w.height();
  w.findChild<QWidget*>("mbTBXProgressBar1")->show();
  w.findChild<QWidget*>("Label3")->show();
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_GT(w.height(), before);
}
