// Text from outside (a file's name, an update page, a CDDB reply, a language file) is shown as
// typed wherever the program shows it: a label or message box that took it for rich text would
// load the image it names (an image of /dev/zero never finishes loading) and show tags as
// formatting. Each place is reached the way the user reaches it; the window must come back and
// show the very characters.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <functional>

#include "controls/plain_text.h"
#include "core/settings/registry_center.h"
#include "core/document/custom_fields.h"
#include "disc/ui/choose_album.h"
#include "platform/lang/lang.h"
#include "platform/lang/language_file.h"
#include "platform/shell/folders.h"
#include "printing/print_layout.h"
#include "printing/ui/frm_print.h"
#include "services/frm_check_updates.h"
#include "services/frm_language.h"
#include "workspace/dialogs/frm_fields_editor.h"
#include "tests/loopback/loopback_http_server.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/main/frm_veltrane_main.h"

namespace {

const char* const kSamples[] = {"<img src=/dev/zero>", "<b>x</b>"};

// What a label shows: its text when it is shown as plain text, else a marker (the text would be
// rendered as rich text).
QString Shown(const QLabel& label) {
  const bool plain = label.textFormat() == Qt::PlainText ||
                     (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
  return plain ? label.text() : QStringLiteral("(rich text) ") + label.text();
}

// The text of the real message box the code under test opens next, closed at once.
class MessageBoxText {
 public:
  MessageBoxText()
      : answer_(
            [this](QMessageBox& box) {
              const QLabel* label = testsupport::FindByName<QLabel>(box, QStringLiteral("qt_msgbox_label"));
              shown = label ? Shown(*label) : QStringLiteral("(no label)");
              return int(QMessageBox::No);
            },
            "message box") {}
  QString shown;

 private:
  testsupport::ScopedModalAnswer<QMessageBox> answer_;
};

struct Place {
  const char* name;
  // Shows text at the place; returns what the user sees there (or the empty string when the
  // place never showed it).
  std::function<QString(const QString& text, QTemporaryDir& dir)> show;
};

QString OpenErrorFileName(const QString& text, QTemporaryDir& dir) {
  maintest::Corner corner;
  auto w = corner.Window();
  // A name with a slash: the folders are made up to its last part, the design is missing.
  const QString path = dir.filePath(text + QStringLiteral(".vrx"));
  testsupport::ScopedFileAnswers files({path});
  MessageBoxText box;
  testsupport::FindByName<QAction>(w, QStringLiteral("AOpen"))->trigger();
  return box.shown;
}

QString SaveErrorFileName(const QString& text, QTemporaryDir& dir) {
  maintest::Corner corner;
  auto w = corner.Window();
  testsupport::FindByName<QAction>(w, QStringLiteral("ANew"))->trigger();
  // A folder that does not exist: the save fails and names the file.
  const QString path = dir.filePath(QStringLiteral("missing/") + text + QStringLiteral(".vrx"));
  testsupport::ScopedFileAnswers files({path});
  MessageBoxText box;
  testsupport::FindByName<QAction>(w, QStringLiteral("ASaveAs"))->trigger();
  return box.shown;
}

// The version an update page announces: the window's line and the question that quotes it.
QString UpdatePageVersion(const QString& text, QTemporaryDir& dir) {
  shell::SetUserDataFolderForTesting(dir.filePath(QStringLiteral("user")));
  TRegistryCenter center(dir.filePath(QStringLiteral("registry.json")));
  settings::SetupProgramSettings(center);
  const QByteArray version = "99." + text.toUtf8();
  loopback::LoopbackHttpServer server([&](const loopback::RecordedRequest&) {
    return loopback::HttpAnswer("<META NAME=\"mxProduct\" CONTENT=\"Quillora\">\n"
                                "<META NAME=\"mxVersion\" CONTENT=\"" + version + "\">\n");
  });
  EXPECT_TRUE(server.Listen());
  TfrmCheckUpdates w(center.Values(), TfrmCheckUpdates::TStart::ByUser);
  w.SetServer(QStringLiteral("http://") + server.HostAndPort());
  w.show();
  QString label;
  {
    MessageBoxText box;
    w.StartCheck();
    label = Shown(*testsupport::FindByName<QLabel>(w, QStringLiteral("Label2")));
  }
  shell::SetUserDataFolderForTesting(QString());
  return label;
}

// An imported layout's name in the print dialog's question before it is deleted.
QString LayoutNameOnDelete(const QString& text, QTemporaryDir&) {
  maintest::Corner corner;
  auto w = corner.Window();
  TPrintItemArray kinds;
  for (int k = 1; k <= 8; ++k)
    kinds.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
  auto layout = TPrintLayout::CreateNew(text, 1, 2, kinds);
  layout->AddItem(1, 0, 10, 10, 0, 0, 0, 0);
  QDir().mkpath(PrintLayoutsFolder());
  layout->SaveToFile(PrintLayoutsFolder() + QStringLiteral("imported.xml"));
  QString shown = QStringLiteral("(the print dialog never came)");
  testsupport::ScopedModalAnswer<TPrintLayoutForm> print([&](TPrintLayoutForm& dialog) {
    TPrintLayoutForm* form = &dialog;
    form->SelectLayoutByName(text);
    if (form->SelectedLayout() && form->SelectedLayout()->FName == text) {
      MessageBoxText box;
      form->Files().Delete();
      shown = box.shown;
    } else {
      shown = QStringLiteral("(the layout is not listed)");
    }
    form->done(QDialog::Rejected);
  });
  w->Action(QStringLiteral("APrint"))->trigger();
  return shown;
}

// A label kind's name from a language file on the tool tip of the print dialog's sheet, as the
// pointer rests on a label of that kind.
QString KindNameOnSheet(const QString& text, QTemporaryDir&) {
  const int previous = lang::CurrentLanguage();
  const QByteArray file = "[PrintLayoutForm]\n0=" + text.toUtf8() + "\n";
  const lang::TLanguageLoad load = lang::LoadLanguageBytes(file, QStringLiteral("Sheettest"));
  EXPECT_GE(load.language, 0) << load.error.toStdString();
  lang::SetCurrentLanguage(load.language);
  QString shown = QStringLiteral("(the print dialog never came)");
  {
    maintest::Corner corner;
    auto w = corner.Window();
    TPrintItemArray kinds;
    for (int k = 1; k <= 8; ++k)
      kinds.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
    auto layout = TPrintLayout::CreateNew(QStringLiteral("Front sheet"), 1, 2, kinds);
    layout->AddItem(1, 0, 10, 10, 0, 0, 0, 0);
    QDir().mkpath(PrintLayoutsFolder());
    layout->SaveToFile(PrintLayoutsFolder() + QStringLiteral("front.xml"));
    testsupport::ScopedModalAnswer<TPrintLayoutForm> answer([&](TPrintLayoutForm& form) {
      form.SelectLayoutByName(QStringLiteral("Front sheet"));
      auto* sheet = testsupport::FindByName<QWidget>(form, QStringLiteral("pb"));
      shown = QStringLiteral("(no label under the pointer)");
      // The pointer crosses the sheet until it rests on the label.
      for (int y = 5; sheet && y < sheet->height() && sheet->toolTip().isEmpty(); y += 5)
        for (int x = 5; x < sheet->width() && sheet->toolTip().isEmpty(); x += 5)
          QTest::mouseMove(sheet, QPoint(x, y));
      if (sheet && !sheet->toolTip().isEmpty()) {
        const QString tip = sheet->toolTip();
        QTextDocument doc;
        doc.setHtml(tip);
        shown = Qt::mightBeRichText(tip) ? doc.toPlainText().trimmed() : tip;
      }
      return int(QDialog::Rejected);
    }, "print dialog");
    w->Action(QStringLiteral("APrint"))->trigger();
  }
  lang::SetCurrentLanguage(previous);
  return shown;
}

// A design's field name, quoted when another field is given the same name.
QString FieldNameTaken(const QString& text, QTemporaryDir&) {
  TCustomFields fields;
  fields.SetFieldCount(2);
  fields.RenameField(0, text);
  fields.RenameField(1, QStringLiteral("Other"));
  TfrmFieldsEditor form;
  form.LoadFields(fields);
  form.show();
  MessageBoxText box;
  EXPECT_FALSE(form.RenameColumn(1, text));
  return box.shown;
}

// An album title of a CDDB reply with several matches, in the chooser.
QString CddbTitle(const QString& text, QTemporaryDir&) {
  TfrmChooseAlbum w;
  w.SetReply(QStringLiteral("211 Found inexact matches\r\nrock 7a0b3c0d Artist / ") + text +
             QStringLiteral("\r\n.\r\n"));
  w.show();
  const QString shown = testsupport::FindByClass<QComboBox>(w)->currentText();
  return shown.section(QStringLiteral(" / "), 1);
}

// A caption of a language file on a form's label.
QString LanguageFileCaption(const QString& text, QTemporaryDir&) {
  const int previous = lang::CurrentLanguage();
  QByteArray file = "[frmLanguage]\nLabel1.Caption=" + text.toUtf8() + "\n";
  const lang::TLanguageLoad load = lang::LoadLanguageBytes(file, QStringLiteral("Plaintest"));
  EXPECT_GE(load.language, 0) << load.error.toStdString();
  lang::SetCurrentLanguage(load.language);
  QString shown;
  {
    TfrmLanguage w;
    w.show();
    shown = Shown(*testsupport::FindByName<QLabel>(w, QStringLiteral("Label1")));
  }
  lang::SetCurrentLanguage(previous);
  return shown;
}

// What a tool tip shows of tip: the text as Qt renders it.
QString ShownToolTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText().trimmed();
}

// A name from outside on a tool tip (a recent file, a folder, a drive).
QString ToolTip(const QString& text, QTemporaryDir&) { return ShownToolTip(PlainToolTip(text)); }

// A design's file name on its tab's tool tip, after Save As.
QString DocumentTabFileName(const QString& text, QTemporaryDir& dir) {
  maintest::Corner corner;
  auto w = corner.Window();
  testsupport::FindByName<QAction>(w, QStringLiteral("ANew"))->trigger();
  // A name with a slash: the folders up to its last part are made first.
  const QString path = dir.filePath(text + QStringLiteral(".vrx"));
  EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  {
    testsupport::ScopedFileAnswers files({path});
    testsupport::FindByName<QAction>(w, QStringLiteral("ASaveAs"))->trigger();
  }
  auto* tabs = testsupport::FindByName<QTabBar>(w.get(), "JvTabBar1");
  const QString tip = tabs->tabToolTip(tabs->currentIndex());
  return ShownToolTip(tip);
}

const Place kPlaces[] = {
    {"OpenErrorFileName", OpenErrorFileName},
    {"SaveErrorFileName", SaveErrorFileName},
    {"UpdatePageVersion", UpdatePageVersion},
    {"LayoutNameOnDelete", LayoutNameOnDelete},
    {"KindNameOnSheet", KindNameOnSheet},
    {"FieldNameTaken", FieldNameTaken},
    {"CddbTitle", CddbTitle},
    {"LanguageFileCaption", LanguageFileCaption},
    {"ToolTip", ToolTip},
    {"DocumentTabFileName", DocumentTabFileName},
};

TEST(PlainTextFromOutside, EveryPlaceShowsTheCharactersAsTyped) {
  for (const Place& place : kPlaces) {
    for (const char* sample : kSamples) {
      SCOPED_TRACE(std::string(place.name) + ": " + sample);
      QTemporaryDir dir;
      ASSERT_TRUE(dir.isValid());
      const QString text = QString::fromLatin1(sample);
      const QString shown = place.show(text, dir);
      EXPECT_TRUE(shown.contains(text)) << shown.toStdString();
      EXPECT_FALSE(shown.startsWith(QLatin1String("(rich text)"))) << shown.toStdString();
    }
  }
}

}  // namespace
