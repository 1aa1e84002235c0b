// The windows Qt draws for the program speak the program's language: the message dialog's
// titles and buttons, and Qt's own file and colour choosers once Serbian is chosen.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "controls/form_texts.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

namespace {

// Puts English back when the scope ends, even if a failed ASSERT returns from the test early. The
// language is process-wide, so without this a Serbian pass would leak into later tests.
class EnglishAfterwards {
 public:
  ~EnglishAfterwards() { SwitchLanguage(lang::kEnglish); }
};

TEST(QtTexts, TheMessageDialogsTitleAndButtonsFollowTheLanguage) {
  EnglishAfterwards restore;
  const struct {
    int language;
    const char* title;
    QStringList buttons;
  } cases[] = {
      {lang::kEnglish, "Confirm", {"&Yes", "&No", "Cancel"}},
      {lang::kSerbian, "Potvrda", {"&Da", "&Ne", QString::fromUtf8("Otkaži")}},
  };
  for (const auto& k : cases) {
    SwitchLanguage(k.language);
    QString title;
    QStringList buttons;
    // The answer must exist before MessageDlg is called, because that call blocks until the box
    // closes. The texts are therefore read inside the callback, while the box is still open, and
    // the click on No both closes it and produces the mrNo expected below.
    testsupport::ScopedModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
      title = box.windowTitle();
      // A button that is absent adds an empty string, so the remaining texts keep their positions
      // in the comparison.
      for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        buttons << (box.button(b) ? box.button(b)->text() : QString());
      QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs::MessageDlg(QStringLiteral("Save?"), dialogs::mtConfirmation, dialogs::mbYesNoCancel),
              dialogs::mrNo);
    // Latin-1 is enough while the titles are plain ASCII; a title with a letter such as ž would
    // need fromUtf8, as the button text Otkaži does.
    EXPECT_EQ(title, QLatin1String(k.title));
    EXPECT_EQ(buttons, k.buttons);
  }
}

// Every word a window shows: labels, buttons, tool tips, list headers.
QStringList WordsOf(QWidget* window) {
  QStringList texts{window->windowTitle()};
  for (QLabel* l : window->findChildren<QLabel*>()) texts << l->text();
  // Tool tips are included because a button that shows only an icon has no other words.
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) texts << b->text() << b->toolTip();
  // Column titles are painted from the model and are not labels, so they are read through
  // headerData.
  for (QTreeView* v : window->findChildren<QTreeView*>())
    for (int c = 0; c < v->model()->columnCount(); ++c) texts << v->model()->headerData(c, Qt::Horizontal).toString();
  // The mnemonic sign is removed before splitting, otherwise a mark inside a word would cut it in
  // two. Splitting on anything but Unicode letters keeps ž and š within words: "&Files of type:"
  // gives Files, of, type.
  QStringList words;
  for (const QString& t : texts)
    for (const QString& w : QString(t).remove(u'&').split(QRegularExpression(QStringLiteral("[^\\p{L}]+")),
                                                          Qt::SkipEmptyParts))
      words << w;
  return words;
}

// Words of Qt's own choosers that must not stay English in Serbian.
const QStringList kEnglishWords = {"Look",  "File",   "Files",  "Name",   "Size",     "Type",   "Date",
                                   "Modified", "Open", "Cancel", "Back",  "Forward", "Parent", "Directory",
                                   "Folder", "View",   "Detail", "List",   "Hue",      "Sat",    "Val",
                                   "Red",    "Green",  "Blue",   "Alpha",  "Basic",    "Custom", "Pick",
                                   "Screen", "Color",  "Colors", "Add",    "Select",   "Choose", "Create"};

// Compares whole words without regard to case and reports each spelling once: open, Otvori, open
// gives just open, while Opened would not match.
QStringList EnglishIn(const QStringList& words) {
  QStringList found;
  for (const QString& w : words)
    if (kEnglishWords.contains(w, Qt::CaseInsensitive) && !found.contains(w)) found << w;
  return found;
}

// The program's file chooser on a folder, answered by answer.
void OpenFileChooser(const QString& folder, const std::function<void(QFileDialog&)>& answer) {
  testsupport::ScopedModalAnswer<QFileDialog> chooser(answer, "file chooser");
  dialogs::FileChoice choice;
  // The caption and the filter use a neutral x, so that no English found in the window comes from
  // the test's own input.
  choice.caption = QStringLiteral("x");
  choice.folder = folder;
  choice.filters = QStringList{QStringLiteral("x (*.qmx)")};
  dialogs::Chooser().OpenFile(nullptr, choice);
}

TEST(QtTexts, QtsFileAndColourChoosersSpeakSerbianOnceItIsChosen) {
  EnglishAfterwards restore;
  QTemporaryDir dir;
  // Serbian runs first, so the English pass also shows that the Serbian texts are taken away
  // again.
  for (int language : {lang::kSerbian, lang::kEnglish}) {
    SwitchLanguage(language);
    QStringList fileWords, colourWords;
    // The words are copied out while the chooser is open, and reject then ends the modal call
    // without choosing a file.
    OpenFileChooser(dir.path(), [&](QFileDialog& d) {
      fileWords = WordsOf(&d);
      d.reject();
    });
    {
      testsupport::ScopedModalAnswer<QColorDialog> answer([&](QColorDialog& d) {
        colourWords = WordsOf(&d);
        d.reject();
      }, "colour chooser");
      QColorDialog::getColor(Qt::red, nullptr, QStringLiteral("x"));
    }
    // An empty list would pass the Serbian check below without proving anything, so both windows
    // must have yielded words first.
    ASSERT_FALSE(fileWords.isEmpty());
    ASSERT_FALSE(colourWords.isEmpty());
    if (language == lang::kSerbian) {
      EXPECT_EQ(EnglishIn(fileWords), QStringList()) << "file chooser";
      EXPECT_EQ(EnglishIn(colourWords), QStringList()) << "colour chooser";
    } else {
      // English again once English is chosen.
      EXPECT_TRUE(fileWords.contains(QStringLiteral("Look")));
      EXPECT_TRUE(colourWords.contains(QStringLiteral("Hue")));
    }
  }
}

// The file chooser's list writes a file's date in the program's language (the month of the
// system's "C" locale is English).
TEST(QtTexts, TheFileChoosersDatesFollowTheLanguage) {
  EnglishAfterwards restore;
  QTemporaryDir dir;
  QFile file(dir.filePath("album.qmx"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QDateTime when(QDate(2024, 3, 5), QTime(14, 30));
  // Qt can set the time only while the file is open, hence the close afterwards. A fixed moment, 5
  // March 2024 at 14:30, makes the expected text independent of when the test runs.
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  file.close();
  // For English the expected format is that of the system's locale, so the text may vary between
  // machines, while Serbian has a fixed locale in Latin script.
  const struct {
    int language;
    QLocale locale;
  } cases[] = {
      {lang::kSerbian, QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)},
      {lang::kEnglish, QLocale::system()},
  };
  for (const auto& c : cases) {
    SwitchLanguage(c.language);
    QString shown;
    OpenFileChooser(dir.path(), [&](QFileDialog& d) {
      // The list in its details view, as the user switches to it.
      QTest::mouseClick(testsupport::FindByName<QToolButton>(d, "detailModeButton"), Qt::LeftButton);
      auto* view = testsupport::FindByName<QTreeView>(d, "treeView");
      // A failed ASSERT here leaves only the callback, not the test; shown then stays empty and
      // the comparison after the chooser fails as well.
      ASSERT_NE(view, nullptr);
      // Qt's file system model reads a folder in the background, so the row may not exist yet when
      // the window opens. The wait keeps events running and looks again for up to five seconds.
      QModelIndex row;
      (void)QTest::qWaitFor([&] {
        // Rows are counted under the view's root index, which stands for the chosen folder;
        // without it the search would cover the top level of the file system.
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
          if (view->model()->index(r, 0, view->rootIndex()).data().toString() == "album.qmx")
            row = view->model()->index(r, 0, view->rootIndex());
        return row.isValid();
      }, 5000);
      ASSERT_TRUE(row.isValid());
      // Column 3 of Qt's file system model is the modification date, after name, size and type.
      shown = row.siblingAtColumn(3).data().toString();
      d.reject();
    });
    EXPECT_EQ(shown, c.locale.toString(when, QLocale::ShortFormat)) << c.language;
    // The comparison is case-sensitive: it catches the English Mar but would accept a Serbian
    // month written in small letters, as in mart.
    if (c.language == lang::kSerbian) {
      EXPECT_FALSE(shown.contains("Mar")) << shown.toStdString();
    }
  }
}

}  // namespace
