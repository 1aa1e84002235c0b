// The update check window against a server on 127.0.0.1, and the once-a-day schedule.
#include "services/frm_check_updates.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QImage>
#include <QPixmap>

#include "core/settings/registry_center.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/shell/folders.h"
#include "services/version.h"
#include "tests/loopback/loopback_http_server.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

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
      if (r.target.startsWith("http://updates.quillora.invalid/")) {  // asked of us as a proxy
        proxied << r.target;
        return loopback::HttpAnswer("<META NAME=\"mxProduct\" CONTENT=\"Quillora\">\n<META NAME=\"mxVersion\" "
                                    "CONTENT=\"" + GetVersionString().toUtf8() + "\">\n");
      }
      return loopback::HttpAnswer("", 404, "Not Found");
    });
    ASSERT_TRUE(server->Listen());
  }
  // A window on the test server, checked at once.
  std::unique_ptr<TfrmCheckUpdates> Check(bool automatic, const QString& serverAddress = {}) {
    auto w = std::make_unique<TfrmCheckUpdates>(
        center->Values(), automatic ? TfrmCheckUpdates::TStart::Automatic : TfrmCheckUpdates::TStart::ByUser);
    w->SetServer(serverAddress.isEmpty() ? "http://" + server->HostAndPort() : serverAddress);
    w->show();
    w->StartCheck();
    return w;
  }

  std::unique_ptr<loopback::LoopbackHttpServer> server;
  QByteArray pageVersion;
  QList<QByteArray> proxied;
};

TEST_F(CheckUpdatesWindow, ManualUpToDateStaysOpenWithClose) {
  pageVersion = GetVersionString().toUtf8();
  testsupport::ScopedMessageAnswers none({});
  auto w = Check(false);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(testsupport::FindByName<QLabel>(w, "Label2")->text(), "You have the latest version");
  EXPECT_EQ(testsupport::FindByName<QPushButton>(w, "CloseBtn")->text(), "&Close");
  EXPECT_GT(center->Values().GetDouble("LastAutoCheck"), 0);
  // The running version is in the address asked for.
  ASSERT_FALSE(server->Requests().isEmpty());
  EXPECT_TRUE(server->Requests().first().target.endsWith("ed=free&ver=" + GetVersionString().toUtf8()));
}

// The status line, "Checking..." while the server is asked, tells what the check found or why
// it failed; a check that has ended offers Close.
TEST_F(CheckUpdatesWindow, TheStatusLineTellsTheOutcome) {
  const struct {
    const char* what;
    QByteArray version;
    QString server;
    std::deque<int> answers;
    const char* status;
    const char* button;
  } cases[] = {
      {"up to date", GetVersionString().toUtf8(), {}, {}, "You have the latest version", "&Close"},
      {"no server", {}, "http://127.0.0.1:1", {dialogs::mrOk}, "Error accessing data from the web!", "&Close"},
      {"a newer version, not wanted", "99.0.0.0", {}, {dialogs::mrNo}, "New version: 99.0.0.0", "&Cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pageVersion = c.version;
    testsupport::ScopedMessageAnswers answers(c.answers);
    testsupport::ScopedModalAnswers<QDialog> noWhatsNew({}, "What's new");
    auto w = Check(false, c.server);
    EXPECT_EQ(testsupport::FindByName<QLabel>(w, "Label2")->text(), c.status);
    EXPECT_EQ(testsupport::FindByName<QPushButton>(w, "CloseBtn")->text(), c.button);
  }
}

TEST_F(CheckUpdatesWindow, AutomaticUpToDateOrFailingClosesSilently) {
  pageVersion = GetVersionString().toUtf8();
  {
    testsupport::ScopedMessageAnswers none({});
    EXPECT_FALSE(Check(true)->isVisible());
    EXPECT_FALSE(Check(true, "http://127.0.0.1:1")->isVisible());
  }
  // A manual check that fails says so, once.
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
  auto w = Check(false, "http://127.0.0.1:1");
  EXPECT_EQ(answers.texts, std::vector<QString>{"Error accessing data from the web!"});
}

// Answers "What's new" with Download (its OK), keeping the address it names.
class ScopedWhatsNew : public testsupport::ScopedModalAnswer<QDialog> {
 public:
  ScopedWhatsNew()
      : ScopedModalAnswer([this](QDialog& window) {
          EXPECT_EQ(window.objectName(), "frm_ShowInfoUpdate");
          address = testsupport::FindByName<QWidget>(&window, "WebBrowser")->toolTip();
          QTest::mouseClick(testsupport::FindByName<QPushButton>(&window, "btn_OK"), Qt::LeftButton);
        }, "What's new") {}
  QString address;
};

TEST_F(CheckUpdatesWindow, ANewerVersionIsDownloadedAndTheUserToldWhere) {
  pageVersion = "99.0.0.0";
  testsupport::ScopedMessageAnswers answers({dialogs::mrYes, dialogs::mrOk});
  ScopedWhatsNew whatsNew;
  auto w = Check(false);
  const std::vector<QString>& messages = answers.texts;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].contains("Do you want to see what's new?"));
  const QString file = dir.filePath("user/Update/quillora-setup.bin");
  EXPECT_TRUE(messages[1].contains(file)) << messages[1].toStdString();
  EXPECT_TRUE(whatsNew.address.contains("/updates/vtnxfree.html")) << whatsNew.address.toStdString();
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_FALSE(QFileInfo(file).isExecutable());
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(CheckUpdatesWindow, NoToTheQuestionDownloadsNothing) {
  pageVersion = "99.0.0.0";
  testsupport::ScopedMessageAnswers answers({dialogs::mrNo});
  testsupport::ScopedModalAnswers<QDialog> noWhatsNew({}, "What's new");
  auto w = Check(false);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(QDir(dir.filePath("user/Update")).exists() &&
               !QDir(dir.filePath("user/Update")).isEmpty());
}

// A disk that fills up during the download is reported as what it is, not as a network error.
TEST_F(CheckUpdatesWindow, AFullDiskIsReportedAsTheFileError) {
  pageVersion = "99.0.0.0";
  ASSERT_TRUE(QDir().mkpath(dir.filePath("user/Update")));
  // The download's file of its own lies on a device that is always full.
  ASSERT_TRUE(QFile::link("/dev/full", dir.filePath("user/Update/quillora-setup.bin.part")));
  testsupport::ScopedMessageAnswers answers({dialogs::mrYes, dialogs::mrOk});
  ScopedWhatsNew whatsNew;
  auto w = Check(false);
  const std::vector<QString>& messages = answers.texts;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_FALSE(messages[1].contains("Error accessing data from the web!"));
  EXPECT_TRUE(messages[1].contains("could not be saved")) << messages[1].toStdString();
  EXPECT_TRUE(messages[1].contains("No space left on device")) << messages[1].toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("user/Update/quillora-setup.bin")));
}

// The proxy of the settings (Options, CDDB page) carries the update check too.
TEST_F(CheckUpdatesWindow, TheSettingsProxyIsUsed) {
  center->Values().SetValue("UseProxy", true);
  center->Values().SetTypedValue("ProxyServer", "127.0.0.1");
  center->Values().SetTypedValue("ProxyPort", int(server->Port()));
  testsupport::ScopedMessageAnswers none({});
  auto w = Check(false, "http://updates.quillora.invalid");
  ASSERT_EQ(proxied.size(), 1);
  EXPECT_TRUE(proxied[0].startsWith("http://updates.quillora.invalid/updates/vtnxfree.html"));
  EXPECT_EQ(testsupport::FindByName<QLabel>(w, "Label2")->text(), "You have the latest version");
}

// What the server sends is shown as typed, never taken for markup.
TEST_F(CheckUpdatesWindow, TheServersVersionIsShownAsTyped) {
  pageVersion = "9.<b>x</b>";
  testsupport::ScopedMessageAnswers answers({dialogs::mrNo});
  auto w = Check(false);
  auto* label = testsupport::FindByName<QLabel>(w, "Label2");
  const QString shown = "New version: 9.<b>x</b>";
  EXPECT_EQ(label->text(), shown);
  // Laid out as the characters themselves, not as a bold "x".
  EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(shown));
}

// "What's new": the page is laid out only when it is far from the layout's limits (deeper
// pages show their plain text) and it names no file it could read.
TEST(WhatsNew, AHostilePageIsShownSafely) {
  QTemporaryDir dir;
  const QString picture = dir.filePath("picture.png");
  QImage(4, 4, QImage::Format_RGB32).save(picture);
  QByteArray deep = "<html><body>";
  for (int i = 0; i < 3000; ++i) deep += "<table><tr><td>";
  deep += "deep text";
  // Closing tags of elements that are not open: the layout's parser ignores them.
  QByteArray stray = "<html><body>";
  for (int i = 0; i < 3000; ++i) stray += "<table></b>";
  stray += "stray text";
  const struct {
    const char* what;
    QByteArray page;
    const char* shows;
  } cases[] = {
      {"3000 nested tables", deep, "deep text"},
      {"3000 nested tables, each followed by a closing tag of nothing open", stray, "stray text"},
      {"a picture from a file", "<p>New <img src=\"" + QUrl::fromLocalFile(picture).toEncoded() + "\"> here</p>",
       "New"},
      {"a picture by its file's path", "<p>New <img src=\"" + QFile::encodeName(picture) + "\"> here</p>", "New"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString text;
    QList<QImage> images;
    {
      testsupport::ScopedModalAnswer<QDialog> answer([&](QDialog& w) {
        auto* browser = testsupport::FindByName<QTextBrowser>(w, "WebBrowser");
        ASSERT_NE(browser, nullptr);
        text = browser->toPlainText();
        browser->viewport()->grab();  // the page drawn, with its pictures
        // The picture as the layout keeps it: as read, or once drawn as an image or a pixmap.
        for (const QUrl& name : {QUrl::fromLocalFile(picture), QUrl(picture)}) {
          const QVariant r = browser->document()->resource(QTextDocument::ImageResource, name);
          if (r.typeId() == QMetaType::QImage)
            images << qvariant_cast<QImage>(r);
          else if (r.typeId() == QMetaType::QPixmap)
            images << qvariant_cast<QPixmap>(r).toImage();
          else
            images << QImage::fromData(r.toByteArray());
        }
        QTest::mouseClick(testsupport::FindByName<QPushButton>(w, "btn_Cancel"), Qt::LeftButton);
      }, "What's new window");
      EXPECT_FALSE(ShowUpdateInfo("http://updates.example/", c.page));
    }
    EXPECT_TRUE(text.contains(c.shows)) << text.left(200).toStdString();
    for (const QImage& image : images) EXPECT_LE(image.width(), 1) << "the picture was read from its file";
  }
}

}  // namespace

// The window is as tall as what it shows, and grows when the download's progress appears.
TEST(CheckUpdatesLayout, TheWindowHasNoEmptyAreaBelowItsTexts) {
  QTemporaryDir dir;
  TRegistryCenter center(dir.filePath("registry.json"));
  settings::SetupProgramSettings(center);
  TfrmCheckUpdates w(center.Values(), TfrmCheckUpdates::TStart::ByUser);
  if (auto* timer = testsupport::TryFindByName<QTimer>(w, QStringLiteral("Timer1"))) timer->stop();  // no check
  w.setAttribute(Qt::WA_DontShowOnScreen);
  w.show();
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_LE(w.height(), w.sizeHint().height());
  const int before = w.height();
  testsupport::FindByName<QWidget>(w, "mbTBXProgressBar1")->show();
  testsupport::FindByName<QWidget>(w, "Label3")->show();
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_GT(w.height(), before);
}
