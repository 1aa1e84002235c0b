// Error reports: the window's rules, one report at a time, an exception escaping an event
// handler, sending to a server on 127.0.0.1, and the report a fatal signal leaves behind.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/crash/crash.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "services/error_reporting.h"
#include "services/frm_error_window.h"
#include "services/frm_options.h"
#include "tests/loopback/loopback_http_server.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "core/common/globals.h"
#include "tests/support/scoped_program_settings.h"

namespace {

using ErrorWindowAnswer = testsupport::ScopedModalAnswer<TfrmErrorWindow>;
using ErrorWindowAnswers = testsupport::ScopedModalAnswers<TfrmErrorWindow>;

void Click(TfrmErrorWindow& w, const char* button) {
  QTest::mouseClick(testsupport::FindByName<QPushButton>(w, button), Qt::LeftButton);
}
// Clicks a check box on its box.
void Tick(TfrmErrorWindow& w, const char* name) {
  auto* box = testsupport::FindByName<QCheckBox>(w, name);
  QStyleOptionButton option;
  option.initFrom(box);
  QTest::mouseClick(box, Qt::LeftButton, {},
                    box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
}
// What the user does in the error window: sends anonymously, or clicks "Don't Send".
void SendAnonymously(TfrmErrorWindow& w) {
  Tick(w, "CheckBox1");
  Click(w, "Button2");
}
void DontSend(TfrmErrorWindow& w) { Click(w, "Button1"); }

TEST(ErrorWindow, ValidEmailAddresses) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"a@b.c", true},        {"user@example.test", true}, {"@example.test", false},
               {"user.example.test", false}, {"user@example", false},   {"user@example.", false},
               {"a.b@c", false},        {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text;
}

TEST(ErrorWindow, SendNeedsAnAddressOrAnonymity) {
  ForgetRememberedForTesting();
  TExceptionRecord record;
  record.Message = "Access violation";
  TfrmErrorWindow w(record);
  auto* send = testsupport::FindByName<QPushButton>(w, "Button2");
  auto* email = testsupport::FindByName<QLineEdit>(w, "Edit1");
  auto* anonymous = testsupport::FindByName<QCheckBox>(w, "CheckBox1");
  ASSERT_TRUE(send && email && anonymous);
  EXPECT_FALSE(send->isEnabled());
  email->setText("user@example");
  EXPECT_FALSE(send->isEnabled());
  email->setText("user@example.test");
  EXPECT_TRUE(send->isEnabled());
  email->clear();
  anonymous->setChecked(true);
  EXPECT_TRUE(send->isEnabled());
  EXPECT_FALSE(email->isEnabled());
  testsupport::FindByName<QPlainTextEdit>(w, "Memo1")->setPlainText("Printed a booklet");
  w.StoreInto(record);
  EXPECT_EQ(record.ReproduceText, "Printed a booklet");
  EXPECT_EQ(StepsToReproduceField().second, "\rPrinted a booklet");
  // The next window of the run starts with the empty address and the notes.
  TfrmErrorWindow next(record);
  EXPECT_EQ(testsupport::FindByName<QLineEdit>(next, "Edit1")->text(), "");
  EXPECT_EQ(testsupport::FindByName<QPlainTextEdit>(next, "Memo1")->toPlainText(), "Printed a booklet");
}

TEST(ErrorWindow, DetailsKeepTheCentre) {
  TExceptionRecord record;
  record.ReportText = "line 1\nline 2";
  TfrmErrorWindow w(record);
  w.show();
  QTest::qWait(20);
  const QPoint centre = w.geometry().center();
  const int closedHeight = w.height();
  w.ToggleDetails();
  EXPECT_TRUE(w.DetailsShown());
  EXPECT_GT(w.height(), closedHeight);
  EXPECT_LE((w.geometry().center() - centre).manhattanLength(), 2);
  w.ToggleDetails();
  EXPECT_FALSE(w.DetailsShown());
  EXPECT_EQ(w.height(), closedHeight);
}

// The address field's caption stays on one line beside the field, in both languages.
TEST(ErrorWindow, TheAddressCaptionStaysOnOneLine) {
  for (int language : {lang::kEnglish, lang::kSerbian}) {
    lang::SetCurrentLanguage(language);
    TExceptionRecord record;
    record.Message = "Something broke";
    TfrmErrorWindow w(record);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* caption = testsupport::FindByName<QLabel>(w, "Label7");
    ASSERT_NE(caption, nullptr);
    EXPECT_LT(caption->height(), 2 * caption->fontMetrics().lineSpacing()) << language;
    EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text())) << language;
  }
  lang::SetCurrentLanguage(lang::kEnglish);
}

TEST(ErrorReports, OneAtATimeAndAFailingWindowFallsBack) {
  TExceptionRecord record;
  {
    ErrorWindowAnswer answer([](TfrmErrorWindow& w) {
      TExceptionRecord nested;  // a fault again while the window is open: passed over
      EXPECT_TRUE(ExceptionNotify(nested));
      Tick(w, "CheckBox2");  // attach a screenshot
      SendAnonymously(w);
    }, "error window");
    EXPECT_FALSE(ExceptionNotify(record));
  }
  EXPECT_EQ(record.WebSendMode, 6);
  EXPECT_EQ(record.DialogType, 0);
  EXPECT_TRUE(record.SendOptions & kAttachScreenshot);
  {
    ErrorWindowAnswer answer(DontSend, "error window");
    ExceptionNotify(record);
  }
  EXPECT_EQ(record.WebSendMode, 0);
  FailErrorWindowsForTesting(true);
  ExceptionNotify(record);
  FailErrorWindowsForTesting(false);
  EXPECT_EQ(record.WebSendMode, 6);
  EXPECT_EQ(record.DialogType, 3);
  TExceptionRecord ignored;
  ignored.CallStack = {"HandleNeeded", "Main"};
  ErrorWindowAnswers none({}, "error window");
  EXPECT_TRUE(ExceptionNotify(ignored, {"HandleNeeded"}));
  QTest::qWait(50);  // time for a window that should not have come
}

// An object whose event handler throws.
class Faulty : public QObject {
 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("The picture is damaged");
    return QObject::event(e);
  }
};

TEST(ErrorReports, AnExceptionInAnEventHandlerIsReportedAndSent) {
  ForgetRememberedForTesting();
  QByteArray posted;
  loopback::LoopbackHttpServer server([&](const loopback::RecordedRequest& r) {
    posted = r.body;
    return loopback::HttpAnswer("thanks");
  });
  ASSERT_TRUE(server.Listen());
  SetErrorReportAddress("http://" + server.HostAndPort() + "/report");
  QString shown;
  {
    ErrorWindowAnswer answer([&](TfrmErrorWindow& w) {
      shown = testsupport::FindByName<QLabel>(w, "Label2")->text();
      QTest::keyClicks(testsupport::FindByName<QPlainTextEdit>(w, "Memo1"), "notes & more=1");
      SendAnonymously(w);
    }, "error window");
    Faulty faulty;
    QEvent event(QEvent::User);  // sendEvent leaves the event to its sender
    QCoreApplication::sendEvent(&faulty, &event);
  }
  EXPECT_EQ(shown, "The picture is damaged");
  ASSERT_EQ(server.Requests().size(), 1);
  EXPECT_EQ(server.Requests()[0].method, "POST");
  EXPECT_TRUE(server.Requests()[0].Header("Content-Type").startsWith("multipart/form-data"));
  EXPECT_TRUE(posted.contains("name=\"steps_to_reproduce\""));
  // The report is a ZIP file inside the body.
  const qsizetype zipAt = posted.indexOf("PK\x03\x04");
  ASSERT_GE(zipAt, 0);
  const auto entries = crash::UnpackReport(posted.mid(zipAt));
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(entries[0].first, "report.txt");
  EXPECT_TRUE(entries[0].second.contains("The picture is damaged"));
  EXPECT_TRUE(entries[0].second.contains("notes & more=1"));
}

TEST(ErrorReports, ReportPacksHoldTheScreenshotWhenAsked) {
  crash::TReport report;
  report.Text = "text";
  report.ScreenshotPng = QByteArray("\x89PNG fake", 9);
  const auto entries = crash::UnpackReport(crash::PackReport(report));
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[1].first, "screenshot.png");
  EXPECT_EQ(entries[1].second, report.ScreenshotPng);
  EXPECT_TRUE(crash::UnpackReport("PK\x03\x04 damaged").isEmpty());
}

TEST(ErrorReports, AFatalSignalLeavesAReportTheNextStartOffers) {
  QTemporaryDir dir;
  for (const char* how : {"segv", "abort"}) {
    QProcess child;
    child.start(CRASH_CHILD, {dir.path(), how});
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << how;
  }
  const QStringList reports = crash::PendingReports(dir.path());
  ASSERT_EQ(reports.size(), 2);
  QFile first(reports[0]);
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  const QByteArray text = first.readAll();
  EXPECT_TRUE(text.contains("SIGSEGV")) << text.constData();
  EXPECT_TRUE(text.contains("Backtrace:"));
  EXPECT_GE(text.count('\n'), 6);  // several frames

  QStringList offered;
  {
    const auto offer = [&](TfrmErrorWindow& w) {
      offered << testsupport::FindByName<QPlainTextEdit>(w, "Memo2")->toPlainText();
      DontSend(w);
      return -1;
    };
    ErrorWindowAnswers answers({offer, offer}, "error window");
    EXPECT_EQ(OfferPendingReports(dir.path()), 0);
  }
  ASSERT_EQ(offered.size(), 2);
  EXPECT_TRUE(offered[0].contains("SIGSEGV"));
  EXPECT_TRUE(offered[1].contains("SIGABRT"));
  EXPECT_TRUE(crash::PendingReports(dir.path()).isEmpty());
}

// A stack overflow leaves a report too, and every report says when the crash happened.
TEST(ErrorReports, AStackOverflowLeavesAReportWithItsTime) {
  QTemporaryDir dir;
  QProcess child;
  child.start(CRASH_CHILD, {dir.path(), "overflow"});
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  const QStringList reports = crash::PendingReports(dir.path());
  ASSERT_EQ(reports.size(), 1);
  QFile file(reports[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("SIGSEGV")) << text.constData();
  const QByteArray today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toLatin1();
  const qsizetype at = text.indexOf("Crash time: ");
  ASSERT_GE(at, 0) << text.constData();
  // The time of the crash, read from the clock in the handler (a run around midnight may see
  // the day before).
  const QByteArray stamp = text.mid(at + 12, 23);
  QDateTime when = QDateTime::fromString(QString::fromLatin1(stamp.left(19)), "yyyy-MM-dd HH:mm:ss");
  ASSERT_TRUE(when.isValid()) << stamp.constData();
  EXPECT_TRUE(stamp.endsWith(" UTC"));
  when.setTimeSpec(Qt::UTC);
  EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())), 120) << stamp.constData() << " " << today.constData();
}

// A server that counts the reports posted to it.
class ReportServer {
 public:
  ReportServer() : server([this](const loopback::RecordedRequest&) { return loopback::HttpAnswer("thanks"); }) {
    EXPECT_TRUE(server.Listen());
    SetErrorReportAddress("http://" + server.HostAndPort() + "/report");
  }
  ~ReportServer() { SetErrorReportAddress(QString()); }
  qsizetype Posted() const { return server.Requests().size(); }
  loopback::LoopbackHttpServer server;
};

// When the error window itself cannot be shown, the report goes out only on the user's Yes.
TEST(ErrorReports, AFailingWindowAsksBeforeSending) {
  ReportServer server;
  FailErrorWindowsForTesting(true);
  {
    testsupport::ScopedMessageAnswers answers({dialogs::mrNo});
    EXPECT_FALSE(ReportException("The picture is damaged"));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.types[0], dialogs::mtConfirmation);
    EXPECT_TRUE(answers.texts[0].contains("send the error report?"));
  }
  EXPECT_EQ(server.Posted(), 0);
  {
    testsupport::ScopedMessageAnswers answers({dialogs::mrYes});
    EXPECT_TRUE(ReportException("The picture is damaged"));
  }
  EXPECT_EQ(server.Posted(), 1);
  FailErrorWindowsForTesting(false);
}

// A report that cannot be packed (nothing can be written in the temporary folder: full, or one
// where no file can be made) is not posted empty and not counted as sent; the user is told.
TEST(ErrorReports, AReportThatCannotBePreparedIsNotPosted) {
  ReportServer server;
  const QByteArray previousTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", "/proc");
  {
    ErrorWindowAnswer send(SendAnonymously, "error window");
    testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
    EXPECT_FALSE(ReportException("The picture is damaged"));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.texts[0].contains("could not be prepared")) << answers.texts[0].toStdString();
  }
  qputenv("TMPDIR", previousTmp);
  if (previousTmp.isEmpty()) qunsetenv("TMPDIR");
  EXPECT_EQ(server.Posted(), 0);
}

// A crash report whose sending failed is kept and offered again at the next start.
TEST(ErrorReports, AFailedSendKeepsThePendingReport) {
  QTemporaryDir dir;
  QFile pending(dir.filePath("crash-20261214-003000-77.txt"));
  ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
  pending.write("Signal: 11 SIGSEGV\n");
  pending.close();
  SetErrorReportAddress(QStringLiteral("http://127.0.0.1:%1/report").arg(loopback::UnusedPort()));
  {
    ErrorWindowAnswer send(SendAnonymously, "error window");
    testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
    EXPECT_EQ(OfferPendingReports(dir.path()), 0);
  }
  EXPECT_EQ(crash::PendingReports(dir.path()).size(), 1);
  {
    ReportServer server;
    ErrorWindowAnswer send(SendAnonymously, "error window");
    EXPECT_EQ(OfferPendingReports(dir.path()), 1);
    EXPECT_EQ(server.Posted(), 1);
  }
  EXPECT_TRUE(crash::PendingReports(dir.path()).isEmpty());
}

// Options > CDDB > "Use proxy server": reports go through that proxy, as the update check does.
TEST(ErrorReports, AReportGoesThroughTheProxyOfTheOptions) {
  testsupport::ScopedProgramSettings program;
  loopback::LoopbackHttpServer proxy([](const loopback::RecordedRequest&) { return loopback::HttpAnswer("thanks"); });
  ASSERT_TRUE(proxy.Listen());
  {
    TfrmOptions options(program.Center());
    options.show();
    auto* pages = testsupport::FindByName<QListWidget>(&options, "ListView1");
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(4)).center());
    auto* use = testsupport::FindByName<QCheckBox>(&options, "chkUseProxy");
    QStyleOptionButton box;
    box.initFrom(use);
    QTest::mouseClick(use, Qt::LeftButton, {}, use->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, use).center());
    QTest::keyClicks(testsupport::FindByName<QLineEdit>(&options, "edProxyServer"), "127.0.0.1");
    auto* port = testsupport::FindByName<QLineEdit>(&options, "Edit4");
    QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(port, QString::number(proxy.Port()));
    QTest::mouseClick(testsupport::FindByName<QPushButton>(&options, "Button1"), Qt::LeftButton);
  }
  // Nothing listens at the address itself: only the proxy can take the report.
  const QString address = QStringLiteral("http://127.0.0.1:%1/report").arg(loopback::UnusedPort());
  SetErrorReportAddress(address);
  {
    ErrorWindowAnswer send(SendAnonymously, "error window");
    testsupport::ScopedMessageAnswers none({});
    EXPECT_TRUE(ReportException("The picture is damaged"));
  }
  SetErrorReportAddress(QString());
  ASSERT_EQ(proxy.Requests().size(), 1);
  EXPECT_EQ(proxy.Requests()[0].method, "POST");
  EXPECT_EQ(proxy.Requests()[0].target, address.toUtf8());
}

// Why a report was not sent is told in the program's language.
TEST(ErrorReports, TheReasonOfAFailedSendIsInTheProgramsLanguage) {
  loopback::LoopbackHttpServer server([](const loopback::RecordedRequest&) {
    return loopback::HttpAnswer("broken", 500, "Internal Server Error");
  });
  ASSERT_TRUE(server.Listen());
  const struct {
    int language;
    QString address;
    const char* reason;
  } cases[] = {
      {lang::kEnglish, "http://" + server.HostAndPort() + "/report", "the server answered with status 500."},
      {lang::kSerbian, "http://" + server.HostAndPort() + "/report", "server je odgovorio statusom 500."},
      {lang::kSerbian, QStringLiteral("http://127.0.0.1:%1/report").arg(loopback::UnusedPort()),
       "server (ili proksi server) nije dostupan."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    lang::SetCurrentLanguage(c.language);
    SetErrorReportAddress(c.address);
    ErrorWindowAnswer send(SendAnonymously, "error window");
    testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
    EXPECT_FALSE(ReportException("The picture is damaged"));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.texts[0].endsWith(QString::fromUtf8(c.reason))) << answers.texts[0].toStdString();
  }
  lang::SetCurrentLanguage(lang::kEnglish);
  SetErrorReportAddress(QString());
}

// The window opens over the main window the user works in, titled for the window system to
// add the program's name once.
TEST(ErrorReports, TheWindowIsCentredOnTheMainWindow) {
  // At the screen's left edge, so that its centre is not the screen's.
  QMainWindow main;
  main.setGeometry(0, 0, 560, 560);
  main.show();
  QPoint centre;
  QString title;
  QWidget* over = nullptr;
  {
    testsupport::ScopedModalAnswer<TfrmErrorWindow> answer([&](TfrmErrorWindow& w) {
      centre = w.frameGeometry().center();
      title = w.windowTitle();
      over = w.parentWidget();
      QTest::mouseClick(testsupport::FindByName<QPushButton>(w, "Button1"), Qt::LeftButton);
    }, "error window");
    EXPECT_FALSE(ReportException("The picture is damaged"));
  }
  EXPECT_EQ(over, &main);
  EXPECT_LE(qAbs(centre.x() - main.frameGeometry().center().x()), 4) << centre.x();
  EXPECT_EQ(title, "Error");
}

}  // namespace
