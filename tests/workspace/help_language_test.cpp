// Help and language as a user meets them in the running program: F1 in every window opens that
// window's help page in a help window that can be used while a dialog is open and closes with
// the program; a language switch, and the first start, reach everything on the screen.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <typeinfo>

#include "controls/themed_controls.h"
#include "core/objects/cd_image.h"
#include "core/common/globals.h"
#include "core/objects/circled_text.h"
#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"
#include "disc/ui/cddb_dlg.h"
#include "disc/ui/choose_album.h"
#include "platform/canvas/canvas.h"
#include "platform/help/help.h"
#include "platform/lang/lang.h"
#include "printing/ui/frm_print.h"
#include "services/error_reporting.h"
#include "services/frm_language.h"
#include "services/frm_options.h"
#include "tests/loopback/loopback_http_server.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/drive_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/support/test_support.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"
#include "tests/workspace/sane_support.h"
#include "workspace/document/frm_doc.h"

using maintest::Corner;
namespace names = settings::names;

namespace {

class EnglishAfterwards {
 public:
  ~EnglishAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

void CloseHelpWindow() {
  help::CloseHelp();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click as the window system delivers it: refused while a modal window blocks the window.
void ClickThroughTheWindow(QWidget* button) {
  QWindow* window = button->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(button->window(), button->rect().center()));
}

// ---- F1 in every window ------------------------------------------------------------------------

// What a row does in its window once that is open: the user presses F1 there.
using AtWindow = std::function<void(QWidget& window)>;
// How a row reaches its window: through the program's own commands from the main window; at runs
// while the window is open, and the window is closed afterwards.
using Reach = std::function<void(TfrmVeltraneMain& w, const AtWindow& at)>;

// Answers the next modal window of that object name (nullptr: any) with at, then closes it.
struct AnswerWith : testsupport::ScopedModalAnswer<QDialog> {
  AnswerWith(const AtWindow& at, const char* window)
      : ScopedModalAnswer<QDialog>([&at](QDialog& w) { at(w); return int(QDialog::Rejected); },
                                   window ? window : "modal window", [window](QDialog& w) {
                                     return !window || w.objectName() == QLatin1String(window);
                                   }) {}
};

// Clicks the named button of window as the user does, or runs its named command.
void Press(QWidget& window, const char* name) {
  if (auto* button = testsupport::TryFindByName<QAbstractButton>(window, QString::fromLatin1(name))) {
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    return;
  }
  QAction* command = testsupport::FindByName<QAction>(window, name);
  ASSERT_TRUE(command->isEnabled()) << name;
  command->trigger();
}

// The window (by its object name; nullptr: Qt's own) that a command of the main window, or of a
// window docked in it, opens.
Reach Command(const char* command, const char* window) {
  return [command, window](TfrmVeltraneMain& w, const AtWindow& at) {
    AnswerWith answer(at, window);
    Press(w, command);
  };
}

// The window that a button or command of the window outer opens.
Reach From(Reach outer, const char* control, const char* window) {
  return [outer, control, window](TfrmVeltraneMain& w, const AtWindow& at) {
    outer(w, [&](QWidget& outerWindow) {
      AnswerWith answer(at, window);
      Press(outerWindow, control);
    });
  };
}

// The window the start's questions show once the setting S asks for it.
template <class S>
Reach AtStart(const char* window) {
  return [window](TfrmVeltraneMain& w, const AtWindow& at) {
    settings::Set<S>(w.RC().Values(), true);
    AnswerWith answer(at, window);
    w.Timer1Timer();
    settings::Set<S>(w.RC().Values(), false);
  };
}

// A row's reach after a preparation of the design or the settings.
Reach After(std::function<void(TfrmVeltraneMain&)> prepare, Reach reach) {
  return [prepare, reach](TfrmVeltraneMain& w, const AtWindow& at) {
    prepare(w);
    reach(w, at);
  };
}

// Selects the design's first object of the kind, and only that.
void SelectOnly(TfrmVeltraneMain& w, const std::function<bool(TCDObject*)>& kind) {
  TfrmDoc* doc = w.GetActiveDocument();
  TCDSide* side = doc->Label().CurrentSide();
  bool one = false;
  for (int i = 0; i < side->FObjects->GetCount(); ++i) {
    TCDObject* o = side->FObjects->GetItem(i);
    o->FSelected = !one && kind(o);
    one = one || o->FSelected;
  }
  doc->RefreshCommands();
}
template <class T>
std::function<void(TfrmVeltraneMain&)> Select() {
  return [](TfrmVeltraneMain& w) { SelectOnly(w, [](TCDObject* o) { return typeid(*o) == typeid(T); }); };
}

// A picture file of width x height pixels in folder.
QString PictureFile(const QTemporaryDir& folder, int width, int height) {
  const QString file = folder.filePath(QStringLiteral("picture%1.png").arg(width));
  QImage pixels(width, height, QImage::Format_RGB32);
  pixels.fill(qRgb(40, 90, 160));
  EXPECT_TRUE(pixels.save(file));
  return file;
}

// Servers on 127.0.0.1 for the windows that ask one: the update check (as the proxy of the
// settings) and the CDDB lookup.
struct Servers {
  // The update page: a newer version when newer.
  bool newer = false;
  // The CDDB query's answer: several albums when several, none otherwise.
  bool several = false;
  loopback::LoopbackHttpServer web{[this](const loopback::RecordedRequest& r) {
    if (r.target.contains("/updates/vtnxfree.html"))
      return loopback::HttpAnswer("<META NAME=\"mxProduct\" CONTENT=\"Quillora\">\n<META NAME=\"mxVersion\" CONTENT=\"" +
                                  QByteArray(newer ? "99.0.0.0" : "0.0.1") + "\">\n");
    if (r.target.contains("cmd=cddb+query"))
      return loopback::HttpAnswer(several ? "211 Found inexact matches, list follows (until terminating `.')\r\n"
                                            "rock 0d000803 Artist / Album\r\nmisc 0d000803 Artist / Album\r\n.\r\n"
                                          : "202 No match for disc ID 0d000803.\r\n");
    if (r.target.contains("cmd=cddb+read"))
      return loopback::HttpAnswer("210 rock 0d000803 CD database entry follows (until terminating `.')\r\n"
                                  "# xmcd\r\n#\r\nDISCID=0d000803\r\nDTITLE=Artist / Album\r\nTTITLE0=One\r\n"
                                  "TTITLE1=Two\r\nTTITLE2=Three\r\nEXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\n"
                                  "PLAYORDER=\r\n.\r\n");
    return loopback::HttpAnswer("", 404, "Not Found");
  }};
  void Use(TKeyValues& values) {
    ASSERT_TRUE(web.Listen());
    settings::Set<settings::UseProxy>(values, true);
    settings::Set<settings::ProxyServer>(values, QStringLiteral("127.0.0.1"));
    settings::Set<settings::ProxyPort>(values, int(web.Port()));
    settings::Set<settings::Server>(values, web.HostAndPort());
  }
};

struct WindowCase {
  const char* what;
  Reach reach;
  const char* page;              // the help page F1 opens there
  const char* focus = nullptr;   // the control that has the focus (none: the window's own)
};

// F1 in every window of the program, each reached as the user reaches it: the window's topic,
// that of the control in focus where it has one of its own, else the help's contents; the help
// window can be used while a modal window is open and stays open after it closed. The splash
// window takes no keys (it closes by itself) and neither does a tutorial balloon (it never takes
// the focus from its window).
TEST(HelpWiring, F1InEveryWindowOpensItsTopicElseTheContents) {
  QTemporaryDir folder;
  Servers servers;
  const QString cue = testsupport::WriteThreeTrackCue(folder);
  const Reach printDialog = Command("APrint", "PrintLayoutForm");
  const Reach pictureProperties = After(Select<TCDImage>(), Command("AProperties", "frmPicProp"));
  const Reach options = Command("AConfig", "frmOptions");
  const Reach fieldsEditor = Command("ACustomFields", "frmFieldsEditor");
  const Reach labelProperties = Command("ALabelProperties", "frmLabelProperties");
  const Reach readDrive = [](TfrmVeltraneMain& w, const AtWindow&) {
    testsupport::DriveAnswer drive(testsupport::PickDrive({}), "Select Drive");
    Press(w, "AReadDrive");
  };
  const WindowCase cases[] = {
      {"main window", [](TfrmVeltraneMain& w, const AtWindow& at) { at(w); }, "index.html"},
      {"image browser", [](TfrmVeltraneMain& w, const AtWindow& at) { at(w); }, "image-browser.html", "FolderTree"},
      {"new-label wizard", Command("ANewWizard", "frmNewWizard"), "new-label-wizard.html"},
      {"label properties", labelProperties, "label-properties.html"},
      {"sizes from a print layout", From(labelProperties, "mbTBXButton3", "PrintLayoutForm"), "printing.html"},
      {"text editor", Command("AInsertText", "frmTextEdit"), "text-editor.html#text"},
      {"circled text editor", After(Select<TCDCircledText>(), Command("AProperties", "frmTextEdit")),
       "text-editor.html#circled"},
      {"spine editor",
       [](TfrmVeltraneMain& w, const AtWindow& at) {
         Press(w, "AViewBack");
         Command("AEditSpine", "frmTextEdit")(w, at);
         Press(w, "AViewFront");
       },
       "text-editor.html#spine"},
      // The shape editor has no page of its own: the contents.
      {"shape editor", Command("AInsertShape", "frmEditShape"), "index.html"},
      {"picture properties", pictureProperties, "picture-properties.html"},
      {"picture effects", From(pictureProperties, "AEffects", "frmImgTransform"), "picture-effects.html"},
      {"picture resize", From(pictureProperties, "AResize", "frmPicResize"), "picture-resize.html"},
      {"large picture question",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         settings::Set<settings::DefaultLargePictureAction>(w.RC().Values(), 0);  // ask
         testsupport::ScopedFileAnswers file({PictureFile(folder, 2400, 2400)});
         Command("AInsertPicture", "frmLargePictureAsk")(w, at);
       },
       "index.html"},
      {"scanner chooser",
       After([](TfrmVeltraneMain&) { sanetest::UseSaneTestBackend(); }, Command("AScan", "frmChooseScanner")),
       "index.html"},
      {"output resolution", Command("AExportFront", "frmGetResolution"), "output-resolution.html"},
      {"options", options, "options.html#general"},
      {"font chooser",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         options(w, [&](QWidget& window) {
           auto* pages = testsupport::FindByName<QListWidget>(window, "ListView1");
           QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(2)).center());
           AnswerWith answer(at, nullptr);
           Press(window, "SpeedButton2");
         });
       },
       "index.html"},
      {"configuration wizard", Command("AConfigWizard", "frmConfigWizard"), "configuration-wizard.html"},
      {"language", Command("ALanguage", "frmLanguage"), "index.html"},
      {"about", Command("AAbout", "frmAbout"), "index.html"},
      {"tip of the day", AtStart<settings::ShowTipOfTheDay>("TipOfTheDay"), "index.html"},
      {"check for updates", Command("ACheckForUpdates", "frmCheckUpdates"), "updates.html"},
      {"what's new",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         servers.newer = true;
         testsupport::ScopedMessageAnswers newer({dialogs::mrYes});
         Command("ACheckForUpdates", "frm_ShowInfoUpdate")(w, at);
         servers.newer = false;
       },
       "updates.html"},
      {"error report",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         QDir().mkpath(CrashReportFolder());
         QFile report(CrashReportFolder() + QStringLiteral("/crash-1.txt"));
         ASSERT_TRUE(report.open(QIODevice::WriteOnly));
         report.write("signal 11\n");
         report.close();
         AnswerWith answer(at, "frmErrorWindow");
         w.Timer1Timer();  // the start's questions offer a report left behind
       },
       "index.html"},
      {"custom fields", fieldsEditor, "index.html"},
      {"paste question",
       After([](TfrmVeltraneMain&) { QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4")); },
             From(fieldsEditor, "APaste", "frmPasteQuestion")),
       "index.html"},
      {"contents list", Command("AFileList", "frmFileList"), "file-list.html"},
      {"select drive", Command("AReadDrive", "frmSelectDrive"), "select-drive.html"},
      {"CDDB lookup",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         w.GetActiveDocument()->Label().SetDrive(cue);
         testsupport::ScopedMessageAnswers nothingFound({dialogs::mrOk});
         testsupport::ScopedModalAnswer<TfrmCDDBDlg> lookup(
             [&](TfrmCDDBDlg& window) {
               at(window);
               return int(QDialog::Rejected);
             },
             "lookup window", [&](TfrmCDDBDlg& window) { return !window.Running() && !nothingFound.texts.empty(); });
         readDrive(w, at);
       },
       "index.html"},
      {"album chooser",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         w.GetActiveDocument()->Label().SetDrive(cue);
         servers.several = true;
         testsupport::ScopedMessageAnswers none({}, true);
         testsupport::ScopedModalAnswer<TfrmChooseAlbum> album(
             [&](TfrmChooseAlbum& window) {
               at(window);
               return int(QDialog::Accepted);
             },
             "album chooser");
         readDrive(w, at);
         servers.several = false;
       },
       "index.html"},
      {"print", printDialog, "printing.html", "SpinEdit1"},
      {"print preview", From(printDialog, "mbTBXButton1", "frmPrintPreview"), "printing.html"},
      {"grid tool",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         testsupport::ScopedMessageAnswers replaceTheLabels({dialogs::mrYes});
         From(printDialog, "mbTBXButton2", "frmGridLayout")(w, at);
       },
       "index.html"},
      {"printer setup from the print dialog", From(printDialog, "PrintSetupA", "PSD"), "index.html"},
      {"size question",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         printDialog(w, [&](QWidget& window) {
           // The layout's first label is larger than the design's part.
           static_cast<TPrintLayoutForm&>(window).SelectedLayout()->FPlacedItems[0]->SetSize(9, 9);
           AnswerWith answer(at, "frmCorrectSize");
           Press(window, "OKB");
         });
       },
       "index.html"},
      {"printer setup", Command("APrintSetup", "PSD"), "index.html"},
      {"manage favourites", Command("SpTBXItem9", "frmManageFavorites"), "index.html"},
      {"a message",
       [&](TfrmVeltraneMain& w, const AtWindow& at) {
         testsupport::ScopedFileAnswers missing({folder.filePath(QStringLiteral("missing.qmx"))});
         Command("AOpen", nullptr)(w, at);
       },
       "index.html"},
      {"file chooser", Command("ASaveAs", nullptr), "index.html"},
      {"the help window itself",
       [](TfrmVeltraneMain& w, const AtWindow& at) {
         testsupport::FindByName<QWidget>(w, "FolderTree")->setFocus(Qt::OtherFocusReason);
         QTest::keyClick(w.windowHandle(), Qt::Key_F1);
         ASSERT_EQ(help::ShownPage(), QLatin1String("image-browser.html"));
         at(*help::HelpWindow());
       },
       "index.html"},
  };
  Corner c;
  auto w = c.Window(true);
  TKeyValues& values = w->RC().Values();
  servers.Use(values);
  // The start's other questions have been answered before.
  settings::Set<settings::FirstStart>(values, false);
  settings::Set<settings::Language>(values, QStringLiteral("English"));
  settings::Set<settings::AutoCheck>(values, false);
  settings::Set<settings::ShowTipOfTheDay>(values, false);
  settings::Set<settings::TutStart>(values, false);
  settings::Set<settings::TutPrint>(values, false);
  TfrmDoc* doc = w->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  TCDSide* side = doc->Label().CurrentSide();
  doctest::AddText(side, {10, 10, 120, 50});
  doctest::AddShape(side, {10, 60, 120, 100});
  auto* circled = new TCDCircledText(side);
  side->FObjects->Add(circled);
  ASSERT_TRUE(doc->InsertPictureFile(PictureFile(folder, 80, 60)));
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  for (const WindowCase& k : cases) {
    SCOPED_TRACE(k.what);
    QString shown, shownAfterContents;
    bool reached = false, helpBlocked = true;
    k.reach(*w, [&](QWidget& window) {
      reached = true;
      if (k.focus) testsupport::FindByName<QWidget>(window, k.focus)->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(window.windowHandle(), Qt::Key_F1);
      QWidget* help = help::HelpWindow();
      if (!help || !help->isVisible()) return;
      shown = help::ShownPage();
      // The help window takes the user's clicks while the window is open.
      ClickThroughTheWindow(testsupport::FindByName<QToolButton>(help, "btnContents"));
      shownAfterContents = help::ShownPage();
      helpBlocked = shownAfterContents != QLatin1String("index.html");
    });
    EXPECT_TRUE(reached) << "the window never came";
    EXPECT_EQ(shown, QLatin1String(k.page));
    EXPECT_FALSE(helpBlocked) << "the help window did not take a click while the window was open";
    // The window closed; the help stays open on its own.
    if (QWidget* help = help::HelpWindow()) {
      EXPECT_TRUE(help->isVisible());
      EXPECT_TRUE(help->isWindow());
    }
    CloseHelpWindow();
  }
}

TEST(HelpWiring, TheHelpWindowClosesWithTheProgram) {
  Corner c;
  auto w = c.Window(true);
  w->Action(QStringLiteral("AContents"))->trigger();
  QPointer<QWidget> window = help::HelpWindow();
  ASSERT_TRUE(window && window->isVisible());
  ASSERT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the help window outlived the program's window";
  CloseHelpWindow();
}

// Chooses a language in the Language command's window, as the user does: the list, then OK.
void ChooseLanguage(TfrmLanguage& form, const char* language) {
  auto* list = testsupport::FindByName<QComboBox>(form, QStringLiteral("ComboBox1"));
  ASSERT_NE(list, nullptr);
  list->setFocus();
  QTest::keyClicks(list, QString::fromLatin1(language).left(1));
  EXPECT_EQ(list->currentText(), QLatin1String(language));
  QTest::mouseClick(testsupport::FindByName<QPushButton>(form, QStringLiteral("Button3")), Qt::LeftButton);
}

TEST(LanguageWiring, ASwitchReachesTheUntitledTabsTheTitleTheToolboxAndTheStatusBar) {
  EnglishAfterwards english;
  Corner c;
  auto w = c.Window(true);
  ASSERT_EQ(w->TabBar()->tabText(0), QLatin1String("Untitled1"));
  auto* labels = testsupport::FindByName<TmbTBXExpandablePanel>(w, QStringLiteral("tboxLabels"));
  ASSERT_NE(labels, nullptr);
  ASSERT_EQ(labels->Caption(), QLatin1String("Labels"));
  {
    testsupport::ScopedModalAnswer<TfrmLanguage> answer([](TfrmLanguage& f) { ChooseLanguage(f, "Srpski"); });
    w->Action(QStringLiteral("ALanguage"))->trigger();
  }
  ASSERT_EQ(lang::CurrentLanguage(), lang::kSerbian);
  EXPECT_EQ(w->TabBar()->tabText(0), QLatin1String("Bez naslova1"));
  EXPECT_TRUE(w->windowTitle().startsWith(QLatin1String("Bez naslova1"))) << w->windowTitle().toStdString();
  EXPECT_EQ(labels->Caption(), QLatin1String("Nalepnice"));
  EXPECT_EQ(testsupport::FindByName<QLabel>(w, QStringLiteral("StatusPanel1"))->text(), QLatin1String("Spreman"));
  // A second design opened now continues the numbering in the new language.
  w->Action(QStringLiteral("ANew"))->trigger();
  EXPECT_EQ(w->TabBar()->tabText(1), QLatin1String("Bez naslova2"));
  w->SetLanguage(QStringLiteral("English"));
  EXPECT_EQ(w->TabBar()->tabText(0), QLatin1String("Untitled1"));
  EXPECT_EQ(w->TabBar()->tabText(1), QLatin1String("Untitled2"));
  EXPECT_EQ(labels->Caption(), QLatin1String("Labels"));
}

// In Serbian the font chooser opens on the font's own style: the default text font, Arial 12,
// confirmed as it stands through Tools > Options > Defaults stays regular.
TEST(LanguageWiring, InSerbianTheFontChooserConfirmedAsItStandsKeepsTheFont) {
  EnglishAfterwards english;
  Corner c;
  auto w = c.Window(true);
  w->SetLanguage(QStringLiteral("Serbian"));
  ASSERT_EQ(lang::CurrentLanguage(), lang::kSerbian);
  QFont confirmed;
  {
    testsupport::ScopedModalAnswer<TfrmOptions> options([&](TfrmOptions& window) {
      auto* pages = testsupport::FindByName<QListWidget>(window, "ListView1");
      QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(2)).center());
      testsupport::ScopedModalAnswer<QFontDialog> chooser([&](QFontDialog& dialog) {
        confirmed = dialog.currentFont();
        QTest::mouseClick(testsupport::FindByClass<QDialogButtonBox>(dialog)->button(QDialogButtonBox::Ok), Qt::LeftButton);
      }, "font chooser");
      Press(window, "SpeedButton2");
      Press(window, "Button1");  // OK: the options are stored
    }, "Options");
    Press(*w, "AConfig");
  }
  EXPECT_FALSE(confirmed.bold()) << confirmed.styleName().toStdString();
  EXPECT_FALSE(confirmed.italic()) << confirmed.styleName().toStdString();
  const auto bytes = w->RC().ReadBinary(QString(), QString::fromLatin1(names::kDefaultTextFont), TFontRecord::kSize);
  ASSERT_TRUE(bytes.has_value());
  TFontRecord font;
  ASSERT_TRUE(TFontRecord::FromBytes(*bytes, &font));
  EXPECT_EQ(font.Name, QByteArray("Arial"));
  EXPECT_EQ(font.Size, 12);
  EXPECT_EQ(font.Style, 0) << "bold " << (font.Style & canvas::fsBold) << ", italic " << (font.Style & canvas::fsItalic);
}

TEST(LanguageWiring, TheFirstStartAppliesTheLocalesLanguageOffersTheChoiceAndThenAsksInIt) {
  EnglishAfterwards english;
  Corner c;
  auto w = c.Window();
  ASSERT_TRUE(w->RC().Values().GetString(QStringLiteral("Language")).isEmpty());
  ASSERT_TRUE(w->RC().Values().GetFlag(QStringLiteral("FirstStart")));
  QString languageWhenOffered;
  testsupport::ScopedMessageAnswers question({dialogs::mrNo});
  {
    testsupport::ScopedModalAnswer<TfrmLanguage> answer([&](TfrmLanguage& f) {
      // The locale's language is applied already (English here) and is the one offered.
      languageWhenOffered = testsupport::FindByName<QComboBox>(f, QStringLiteral("ComboBox1"))->currentText();
      EXPECT_TRUE(question.texts.empty()) << "the first-start question came before the language";
      ChooseLanguage(f, "Srpski");
    });
    w->Timer1Timer();
  }
  EXPECT_EQ(languageWhenOffered, QLatin1String("English"));
  EXPECT_EQ(w->RC().Values().GetString(QStringLiteral("Language")), QLatin1String("Serbian"));
  ASSERT_EQ(question.texts.size(), 1u);
  // The first-start question speaks the language just chosen.
  EXPECT_TRUE(question.texts[0].startsWith(QStringLiteral("Da li"))) << question.texts[0].toStdString();
}

}  // namespace
