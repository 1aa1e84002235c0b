// The print dialog where the user's input or the world outside can go wrong: number fields left
// holding no number, a layout download the user gives up or whose dialog closes, and a print
// scheduler that does not answer while the dialog is being opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/printer/printer.h"
#include "platform/shell/folders.h"
#include "printing/print_dialog_rules.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print.h"
#include "printing/ui/print_command.h"
#include "printing/ui/frm_progress.h"
#include "tests/loopback/loopback_http_server.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/fake_doc_context.h"
#include "tests/support/find_by_name.h"

namespace {

using testsupport::FindByName;

using testsupport::FakeDocContext;
using testsupport::ScopedMessageAnswers;
using testsupport::ScopedModalAnswer;
using testsupport::ScopedChoiceAnswers;


// A layout in millimetres with one front at (10, 10) written to folder.
void WriteFrontLayout(const QString& folder, const QString& name) {
  // All eight kinds, numbered 1 to 8, go into the layout with zero sizes, although only kind 1 is
  // placed.
  TPrintItemArray kinds;
  for (int k = 1; k <= 8; ++k) kinds.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
  auto layout = TPrintLayout::CreateNew(name, 1, 2, kinds);
  // Kind 1 at left 10 and top 10. The tests rely on these two values and on there being exactly
  // one placed item.
  layout->AddItem(1, 0, 10, 10, 0, 0, 0, 0);
  layout->SaveToFile(folder + '/' + name + ".xml");
}

// Holds two temporary folders: dir_ for the layout files handed to the form, and user_ in place of
// the user data folder, so that a stray write can be detected there. Forms keep working with doc_,
// so a test holds its form in a local pointer that dies before the fixture does.
class PrintDialogInput : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its folders.
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(user_.isValid());
    shell::SetUserDataFolderForTesting(user_.path());
  }
  // The folder is set through a free function and would outlast the fixture. It is cleared here,
  // before the members are destroyed and user_ removes its directory.
  void TearDown() override { shell::SetUserDataFolderForTesting(QString()); }
  std::unique_ptr<TPrintLayoutForm> Open() {
    auto form = std::make_unique<TPrintLayoutForm>(doc_);
    // The form is given the layout folder here, which is why the tests write their layout files
    // before they call Open.
    PreparePrintForm(*form, doc_, dir_.path());
    form->resize(1000, 700);
    form->show();
    form->activateWindow();
    // Keyboard focus needs an active window; without it the later Tab and Space keys might not act
    // as a user's would. This is EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }
  QTemporaryDir dir_;
  QTemporaryDir user_;
  FakeDocContext doc_;
};

// Types text into a field as the user does: a click into it, everything selected, the keys.
void TypeInto(QLineEdit* edit, const QString& text) {
  // Selecting everything first makes the typed text replace the old content instead of being added
  // to it. The focus stays in the field, so the caller must send Tab to have the text examined.
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

}  // namespace

// ---- number fields --------------------------------------------------------------------------

TEST_F(PrintDialogInput, ANumberFieldLeftWithoutANumberIsReportedAndKeepsItsText) {
  WriteFrontLayout(dir_.path(), "Sheet");
  auto form = Open();
  TPrintLayout* layout = form->SelectedLayout();
  ASSERT_NE(layout, nullptr);
  // Edit4 and Edit5 are compared with this label's left and top below, so it has to be the
  // selected one before anything is typed.
  form->Labels().SelectLabel(0);
  // The page's own size: its fields open for typing.
  auto* printerPage = FindByName<QCheckBox>(*form, "CheckBox1");
  printerPage->setFocus();
  // Space toggles the focused box through the form's own handling, as a user would do it, instead
  // of changing the layout's flag directly.
  QTest::keyClick(printerPage, Qt::Key_Space);
  ASSERT_FALSE(layout->FPrinterPageSize);
  const TPlacedPrintItem& label = *layout->FPlacedItems[0];
  struct Case {
    const char* field;
    QString typed;
    // A function, because the value has to be read after the field was left. The kept value beside
    // it is computed when the table is built, before any typing, so the page height is compared
    // with whatever it was at the start.
    std::function<double()> value;
    double kept;
  } cases[] = {
      {"Edit4", "-", [&] { return label.FLeft; }, 10},
      {"Edit5", QLocale().decimalPoint(), [&] { return label.FTop; }, 10},
      {"Edit3", "-", [&] { return layout->CustomPageHeight(); }, layout->CustomPageHeight()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto* edit = FindByName<QLineEdit>(*form, c.field);
    ASSERT_TRUE(edit->isEnabled());
    // The answer must be in place before Tab, since leaving the field brings up the message. Each
    // case has its own object, so the count of one below is per field.
    ScopedMessageAnswers error({dialogs::mrOk});
    TypeInto(edit, c.typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    // Gives events that leaving the field has posted time to run, and gives a second, unwanted
    // message the chance to show up in the count.
    QTest::qWait(50);
    ASSERT_EQ(error.texts.size(), 1u);
    EXPECT_EQ(error.types[0], dialogs::mtError);
    // Built from the typed text because the decimal separator depends on the locale: it may be a
    // point or a comma.
    EXPECT_EQ(error.texts[0], QStringLiteral("\"%1\" is not a valid number.").arg(c.typed));
    EXPECT_EQ(edit->text(), c.typed) << "the text stays for the user to mend";
    EXPECT_DOUBLE_EQ(c.value(), c.kept);
  }
  // A number is taken and formatted without a word.
  auto* left = FindByName<QLineEdit>(*form, "Edit4");
  // Edit4 still holds the "-" of the first case, so this also shows that a rejected field can be
  // corrected.
  TypeInto(left, QStringLiteral("12"));
  QTest::keyClick(left, Qt::Key_Tab);
  QTest::qWait(50);
  EXPECT_EQ(left->text(), printdlg::FormatNumber(12));
  EXPECT_DOUBLE_EQ(label.FLeft, 12);
}

TEST_F(PrintDialogInput, TheGridToolReportsAFieldLeftWithoutANumber) {
  WriteFrontLayout(dir_.path(), "Sheet");
  auto form = Open();
  ScopedMessageAnswers answers({dialogs::mrYes, dialogs::mrOk});  // the warning, the error
  // The callback runs inside the modal window. It uses EXPECT throughout, so that a failed check
  // still goes on to the click on CancelB at its end.
  ScopedModalAnswer<TfrmGridLayout> grid([&](TfrmGridLayout& g) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&g));
    auto* edge = FindByName<QLineEdit>(g, "EdgeLeft");
    TypeInto(edge, QStringLiteral("-"));
    QTest::keyClick(edge, Qt::Key_Tab);
    QTest::qWait(50);
    // Counted before Cancel is clicked, which ties the second message to leaving the field and not
    // to closing the window.
    EXPECT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(edge->text(), QStringLiteral("-"));
    QTest::mouseClick(FindByName<QPushButton>(g, "CancelB"), Qt::LeftButton);
  });
  // This click returns only after the grid window has closed, so both answer objects must exist
  // beforehand and their results can be read right after it.
  QTest::mouseClick(FindByName<QPushButton>(*form, "mbTBXButton2"), Qt::LeftButton);
  ASSERT_EQ(grid.shown, 1u);
  ASSERT_EQ(answers.texts.size(), 2u);
  EXPECT_EQ(answers.types[1], dialogs::mtError);
  EXPECT_EQ(answers.texts[1], QStringLiteral("\"-\" is not a valid number."));
  EXPECT_EQ(form->SelectedLayout()->FPlacedItems.size(), 1u) << "Cancel left the layout alone";
}

// ---- layout download --------------------------------------------------------------------------

TEST_F(PrintDialogInput, ALayoutDownloadOffersCancelAndWhatIsGivenUpWritesNothing) {
  WriteFrontLayout(dir_.path(), "Local");
  // The server takes the request and never answers.
  loopback::LoopbackHttpServer server([](const loopback::RecordedRequest&) {
    return loopback::SilentAnswer();
  });
  ASSERT_TRUE(server.Listen());
  enum How { kCancelButton, kDialogClosed };
  for (const How how : {kCancelButton, kDialogClosed}) {
    SCOPED_TRACE(how == kCancelButton ? "Cancel in the progress window" : "the dialog closed");
    // A new form for each way, since the second way closes it.
    auto form = Open();
    const size_t before = form->Layouts().size();
    bool commandsWaited = false;
    QString message;
    // While the transfer runs: the dialog's commands wait, the progress window offers Cancel,
    // which the user takes once the request has gone out.
    ScopedModalAnswer<TfrmProgress> during([&](TfrmProgress& progress) {
      message = FindByName<QLabel>(progress, "Label1")->text();
      // Recorded here and checked after the transfer, because the buttons are disabled only while
      // it runs.
      commandsWaited = !FindByName<QPushButton>(*form, "OKB")->isEnabled() &&
                       !FindByName<QPushButton>(*form, "CancelB")->isEnabled();
      if (how == kCancelButton)
        QTest::mouseClick(FindByName<QPushButton>(progress, "Button1"), Qt::LeftButton);
      else
        form->close();
      return -1;  // the window is closed already
    }, "progress window", [&](TfrmProgress&) { return !server.Requests().isEmpty(); });
    ScopedMessageAnswers none({});  // no error for what the user gave up
    ScopedChoiceAnswers address({.texts = {server.HostAndPort() + "/sheet.xml"}});
    QElapsedTimer clock;
    clock.start();
    // Returns when the transfer has ended. As the server stays silent, a quick return means that
    // giving up ended it, not an answer.
    FindByName<QAction>(*form, "ImportURLA")->trigger();
    EXPECT_LT(clock.elapsed(), 5000) << "the transfer ended at once";
    EXPECT_EQ(during.shown, 1u) << "no progress window with Cancel came";
    EXPECT_EQ(message, QStringLiteral("Downloading the print layout..."));
    EXPECT_TRUE(commandsWaited);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(form->Layouts().size(), before);
    // The one file is Local.xml, written at the start of the test.
    EXPECT_EQ(QDir(dir_.path()).entryList({"*.xml"}, QDir::Files).size(), 1);
    // The search includes subfolders, so a file written anywhere below the user data folder is
    // found.
    EXPECT_FALSE(QDirIterator(user_.path(), {"*.xml"}, QDir::Files, QDirIterator::Subdirectories).hasNext())
        << "nothing was written to the layouts folder";
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(form->isVisible(), how == kCancelButton);
  }
}

// ---- the printers ------------------------------------------------------------------------------

namespace {

// A print scheduler on 127.0.0.1 that takes connections and never answers.
class TSilentScheduler {
 public:
  // Accept is never called: the system completes connections into the listen queue by itself, so a
  // client connects and then waits for a reply. If a step fails, the constructor returns early
  // with port_ still 0, which Listening reports.
  TSilentScheduler() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the zeroed address is 0, so bind picks a free one and getsockname reads it back.
    // The order matters: each call needs the one before it to have succeeded.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    oldTimeout_ = printer::SchedulerTimeoutMs();
    // 20 seconds is far above the 5 seconds the test allows, so a dialog that sat out the limit
    // cannot pass.
    printer::SetSchedulerTimeoutMs(20000);
    printer::SetPrintServer(QStringLiteral("127.0.0.1:%1").arg(port_));
  }
  // The printer settings are touched only if the constructor got as far as changing them. The
  // socket is checked separately, because it can be open while port_ is 0, for example after a
  // failed bind.
  ~TSilentScheduler() {
    if (port_ != 0) {
      printer::SetPrintServer(QString());
      printer::SetSchedulerTimeoutMs(oldTimeout_);
    }
    if (socket_ >= 0) ::close(socket_);
  }
  bool Listening() const { return port_ != 0; }

 private:
  int socket_ = -1;
  int port_ = 0;
  int oldTimeout_ = 30000;
};

// Counts the paint events of a window.
class TPaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  // Returning false passes the event on; returning true would swallow it and the window would not
  // paint.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

TEST(PrintCommandPrinters, ASchedulerThatNeverAnswersKeepsTheWindowsPaintingAndCancelOpensTheDialog) {
  TSilentScheduler scheduler;
  ASSERT_TRUE(scheduler.Listening());
  // The program's window behind the print command.
  QWidget mainWindow;
  mainWindow.resize(300, 200);
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  TPaintCounter counter;
  // Installed after the window is exposed, so paints from waiting for that are not counted.
  mainWindow.installEventFilter(&counter);

  FakeDocContext doc;
  QElapsedTimer clock;
  bool cancelled = false;
  int paintsWhileWaiting = 0;
  QString message;
  // Stays -1 if the dialog never comes. That is why it is checked against 0 first: -1 would pass
  // the upper limit.
  qint64 dialogAfterMs = -1;
  QString printerShown;
  // Something to paint while the scheduler is waited for.
  QTimer repaint;
  // An update only asks for a paint; the paint itself needs running events. A count above 0
  // therefore shows that events were handled during the wait.
  QObject::connect(&repaint, &QTimer::timeout, &mainWindow, [&] {
    if (!cancelled) mainWindow.update();
  });
  repaint.start(20);
  ScopedModalAnswer<TfrmProgress> progressAnswer([&](TfrmProgress& progress) {
    message = FindByName<QLabel>(progress, "Label1")->text();
    // Taken before the click on Button1, because paints after it would say nothing about the wait.
    paintsWhileWaiting = counter.paints;
    cancelled = true;
    QTest::mouseClick(FindByName<QPushButton>(progress, "Button1"), Qt::LeftButton);
  }, "progress window");
  ScopedModalAnswer<TPrintLayoutForm> dialogAnswer([&](TPrintLayoutForm& form) {
    dialogAfterMs = clock.elapsed();
    printerShown = FindByName<QLineEdit>(form, "Edit1")->text();
    QTest::mouseClick(FindByName<QPushButton>(form, "CancelB"), Qt::LeftButton);
  }, "print dialog");
  clock.start();
  // Blocks while the two callbacks above run in turn, first for the progress window and then for
  // the dialog, whose Cancel makes the result false.
  EXPECT_FALSE(ExecutePrintDialog(doc, false, {}, &mainWindow));
  EXPECT_TRUE(cancelled) << "no progress window with Cancel came";
  EXPECT_EQ(message, QStringLiteral("Preparing the printers..."));
  EXPECT_GT(paintsWhileWaiting, 0) << "the window did not paint while the scheduler was waited for";
  ASSERT_GE(dialogAfterMs, 0) << "the print dialog never came";
  EXPECT_LT(dialogAfterMs, 5000) << "the dialog waited for the scheduler's time limit";
  EXPECT_EQ(printerShown, printer::PdfFilePrinterName()) << "without the scheduler, the PDF file printer";
  EXPECT_EQ(ProgressWindow(), nullptr);
  // The dialog drew the parts' pictures: the view is told to take its part again, and
  // nothing is drawn by hand or changed.
  EXPECT_EQ(doc.changeNotices, 1);
  EXPECT_EQ(doc.lastChanges, TDocChanges(TDocChange::PartShown));
  EXPECT_EQ(doc.redrawCalls + doc.resizeCalls, 0);
  EXPECT_EQ(doc.modifiedCalls, 0);
}
