// The configuration wizard: its pages and what each stores when it is left, the CDDB page's
// dependent fields and port field, Finish, and the default template that the template page
// rewrites with only its contents-list settings changed (and never after a failed read).
#include "services/frm_config_wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/objects/cd_shape.h"
#include "core/settings/registry_center.h"
#include "platform/shell/folders.h"
#include "tests/support/find_by_name.h"

using testsupport::FindByName;

#include "tests/services/services_support.h"

namespace {

// Drives the wizard dialog through its page changes and buttons, then checks what it left in the
// settings store and in the default template on disk. A test builds its dialog over the fixture's
// settings, reaches the child widgets by object name, changes them, and leaves the page by
// ShowPage, Next, Back or Finish before it looks at the result. Stored settings and the template
// file have to be in place before their page is shown, since the page fills its widgets from them.
class ConfigWizard : public servicestest::SettingsFixture {
 protected:

  // The drive list is replaced before any page is shown, so the drive page offers just the names
  // given here and not the drives of the machine running the test. The lambda keeps its own copy
  // of the list, which outlives this call.
  std::unique_ptr<TfrmConfigWizard> Wizard(QStringList drives = {}) {
    auto w = std::make_unique<TfrmConfigWizard>(*center);
    w->ListDrives = [drives] { return drives; };
    return w;
  }
  template <class T>
  static T* Child(QWidget& w, const char* name) {
    return FindByName<T>(&w, name);
  }
  static QString TemplateFile() { return GetTemplatesFolder() + QStringLiteral("Default.vpz"); }
  static void WriteFile(const QString& path, const QByteArray& bytes) {
    // QFile does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT_TRUE returns from this helper only, so the calling test goes on after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A file that is missing or cannot be opened reads as empty, which a comparison with non-empty
    // bytes reports as a failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

};

// A template that differs from a new design in its contents-list settings and elsewhere.
void FillSampleTemplate(TCDLabel& label) {
  label.SetOnlyFolders(true);
  label.SetMaxLevels(5);
  label.SetColumns(2);
  label.SetColumnSeparators(true);
  label.GetSide(siInside)->SetDrawList(false);
  label.GetSide(siBooklet)->SetDrawList(false);
  // From here on the settings have no widget on the template page; they are there to show whether
  // rewriting the file loses anything.
  label.SetSizeValue(svFrontWidth, 5.0);
  label.SetCutLineStyle(2);
  auto* shape = new TCDShape(label.GetSide(siFront));
  shape->SetBounds(TRect{10, 20, 110, 90});
  label.GetSide(siFront)->FObjects->Add(shape);
}

TEST_F(ConfigWizard, EachPageShowsItsCaptionNumberAndButtons) {
  auto w = Wizard();
  const struct {
    int page;
    const char* caption;
    bool back, next;
  } pages[] = {
      {0, "Configuration Wizard", false, true},
      {1, "General", true, true},
      {2, "CDDB", true, true},
      {3, "Default label template", true, true},
      {4, "Finished", true, false},
  };
  auto* next = Child<QPushButton>(*w, "NextBtn");
  auto* back = Child<QPushButton>(*w, "BackBtn");
  auto* finish = Child<QPushButton>(*w, "FinishBtn");
  // The dialog is never shown in this test, so isVisible would be false for any child; isVisibleTo
  // tells whether the button would appear once the dialog does.
  EXPECT_FALSE(Child<QPushButton>(*w, "CancelBtn")->isVisibleTo(w.get()));
  for (const auto& p : pages) {
    // The dialog opens on page 0, and each later row is reached by one click, so the rows must
    // stay in page order.
    if (p.page > 0) QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(w->CurrentPage(), p.page);
    EXPECT_EQ(Child<QLabel>(*w, "Label1")->text(), p.caption);
    // Pages count from 0 but are shown from 1: page 3 reads "4/5".
    EXPECT_EQ(Child<QLabel>(*w, "Label25")->text(), QStringLiteral("%1/5").arg(p.page + 1));
    EXPECT_EQ(back->isEnabled(), p.back) << p.page;
    EXPECT_EQ(next->isEnabled(), p.next) << p.page;
    EXPECT_EQ(next->isDefault(), p.next) << p.page;
    // The default button passes from Next to Finish on the last page, although Finish can be
    // clicked on every page.
    EXPECT_EQ(finish->isDefault(), !p.next) << p.page;
    EXPECT_TRUE(finish->isEnabled());
  }
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(w->CurrentPage(), 3);
}

TEST_F(ConfigWizard, TheCommandsIntroductionNamesTheProgram) {
  auto w = Wizard();
  // A child of a hidden window is never visible, so without this the first check on Label3 would
  // fail and the second would prove nothing.
  w->show();
  EXPECT_TRUE(Child<QLabel>(*w, "Label3")->isVisible());
  w->AdaptIntroduction();
  EXPECT_FALSE(Child<QLabel>(*w, "Label3")->isVisible());
  EXPECT_EQ(Child<QLabel>(*w, "Label2")->text(), QApplication::applicationDisplayName() + " configuration wizard.");
}

TEST_F(ConfigWizard, TheDrivePageProposesTheLastDriveAndStoresItAtOnce) {
  // This drive is not in the list below, so the test shows that the proposal replaces a stored
  // value.
  center->Values().SetValue("CDDrive", "/dev/cdrom");
  auto w = Wizard({"/dev/sr0", "/dev/sr1"});
  w->ShowPage(1);
  EXPECT_EQ(Child<QComboBox>(*w, "cbDrive")->currentText(), "/dev/sr1");
  // Read while the page is still open: showing it was enough to store the proposal.
  EXPECT_EQ(center->Values().GetString("CDDrive"), "/dev/sr1");
  Child<QComboBox>(*w, "cbDrive")->setCurrentIndex(0);
  w->ShowPage(2);
  EXPECT_EQ(center->Values().GetString("CDDrive"), "/dev/sr0");
}

TEST_F(ConfigWizard, WithoutADriveTheStoredOneStays) {
  center->Values().SetValue("CDDrive", "/dev/sr3");
  auto w = Wizard();
  w->ShowPage(1);
  // Leaving the page with an empty drive list must not store an empty name.
  w->ShowPage(2);
  EXPECT_EQ(center->Values().GetString("CDDrive"), "/dev/sr3");
}

TEST_F(ConfigWizard, TheCddbPageShowsAndStoresItsSettings) {
  TKeyValues& v = center->Values();
  v.SetValue("Enabled", 1);
  v.SetValue("Server", "cddb.example.test");
  v.SetValue("UseProxy", true);
  v.SetValue("ProxyServer", "proxy.example.test");
  v.SetValue("ProxyPort", 3128);
  auto w = Wizard();
  w->ShowPage(2);
  EXPECT_TRUE(Child<QCheckBox>(*w, "CheckBox2")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(*w, "Edit1")->text(), "cddb.example.test");
  EXPECT_TRUE(Child<QCheckBox>(*w, "CheckBox3")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(*w, "Edit3")->text(), "proxy.example.test");
  EXPECT_EQ(Child<QLineEdit>(*w, "Edit4")->text(), "3128");

  // The rows share one dialog and one store, so each builds on the one before: the blank row
  // expects the values of the first. A port of "0" is a number and is stored, while an empty port
  // keeps 8081.
  const struct {
    const char* server;
    const char* port;
    const char* storedServer;
    int storedPort;
  } cases[] = {
      {"  other.test  ", "8081", "other.test", 8081},  // trimmed
      {"   ", "", "other.test", 8081},                 // blank: the stored ones stay
      {"third.test", "0", "third.test", 0},
  };
  for (const auto& c : cases) {
    Child<QLineEdit>(*w, "Edit1")->setText(QString::fromLatin1(c.server));
    Child<QLineEdit>(*w, "Edit4")->setText(QString::fromLatin1(c.port));
    // Leaving page 2 stores the row; the return to it below prepares the next one.
    w->ShowPage(3);
    EXPECT_EQ(v.GetString("Server"), c.storedServer) << c.server;
    EXPECT_EQ(v.GetInt("ProxyPort"), c.storedPort) << c.port;
    w->ShowPage(2);
  }
  Child<QCheckBox>(*w, "CheckBox2")->setChecked(false);
  Child<QCheckBox>(*w, "CheckBox3")->setChecked(false);
  Child<QLineEdit>(*w, "Edit3")->setText("  typed.test ");
  // Going back stores the page just as going forward does.
  w->ShowPage(1);
  EXPECT_FALSE(v.GetFlag("Enabled"));
  EXPECT_FALSE(v.GetFlag("UseProxy"));
  EXPECT_EQ(v.GetString("ProxyServer"), "  typed.test ");  // as typed
}

TEST_F(ConfigWizard, TheProxyFieldsFollowBothSwitches) {
  auto w = Wizard();
  w->ShowPage(2);
  // The proxy fields need both switches. In the third row the proxy box stays checked but is
  // disabled with the rest, so its check mark alone must not enable the fields.
  const struct {
    bool enabled, proxy;
    bool server, proxySwitch, proxyFields;
  } cases[] = {
      {true, true, true, true, true},
      {true, false, true, true, false},
      {false, true, false, false, false},
      {false, false, false, false, false},
  };
  for (const auto& c : cases) {
    Child<QCheckBox>(*w, "CheckBox2")->setChecked(c.enabled);
    Child<QCheckBox>(*w, "CheckBox3")->setChecked(c.proxy);
    // Names the failing row by its two switches: "10" is enabled without proxy.
    const std::string when = std::to_string(c.enabled) + std::to_string(c.proxy);
    EXPECT_EQ(Child<QLineEdit>(*w, "Edit1")->isEnabled(), c.server) << when;
    EXPECT_EQ(Child<QLabel>(*w, "Label6")->isEnabled(), c.server) << when;
    EXPECT_EQ(Child<QCheckBox>(*w, "CheckBox3")->isEnabled(), c.proxySwitch) << when;
    for (const char* name : {"Edit3", "Edit4"})
      EXPECT_EQ(Child<QLineEdit>(*w, name)->isEnabled(), c.proxyFields) << name << " " << when;
    for (const char* name : {"Label7", "Label8"})
      EXPECT_EQ(Child<QLabel>(*w, name)->isEnabled(), c.proxyFields) << name << " " << when;
  }
}

TEST_F(ConfigWizard, ThePortTakesDigitsAndABlankOneBecomesZeroAndIsStored) {
  auto w = Wizard();
  w->show();
  w->ShowPage(2);
  // The port field is disabled unless both switches are on, and a disabled field takes no typed
  // keys.
  Child<QCheckBox>(*w, "CheckBox2")->setChecked(true);
  Child<QCheckBox>(*w, "CheckBox3")->setChecked(true);
  auto* port = Child<QLineEdit>(*w, "Edit4");
  port->clear();
  // Taken in turn, 8, 0, 8, 1 and 2 fill the five places; the letters and the dash are refused,
  // and 3, 4 and 5 come too late.
  QTest::keyClicks(port, "8a0b8-12345");
  EXPECT_EQ(port->text(), "80812");  // digits only, five at most
  port->setText("  ");
  // The event is sent directly, so the result does not depend on the window system giving the
  // window focus. It is this event that turns the blank into 0; a blank port on a page left
  // without it keeps the stored number.
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(port, &leave);
  EXPECT_EQ(port->text(), "0");
  w->ShowPage(3);
  EXPECT_EQ(center->Values().GetInt("ProxyPort"), 0);
}

TEST_F(ConfigWizard, TheTemplatePageRewritesOnlyTheContentsListSettings) {
  TCDLabel original;
  FillSampleTemplate(original);
  WriteFile(TemplateFile(), original.SaveToBytes(false));

  auto w = Wizard();
  w->ShowPage(3);
  EXPECT_TRUE(w->TemplateWritable());
  EXPECT_TRUE(Child<QCheckBox>(*w, "CheckBox4")->isChecked());
  EXPECT_EQ(Child<QSpinBox>(*w, "SpinEdit1")->value(), 5);
  EXPECT_EQ(Child<QSpinBox>(*w, "SpinEdit2")->value(), 2);
  EXPECT_TRUE(Child<QCheckBox>(*w, "CheckBox5")->isChecked());
  const char* drawOn[] = {"CheckBox6", "CheckBox7", "CheckBox8", "mbTBXCheckBox1", "mbTBXCheckBox2"};
  // The sample switched off the list on siInside and siBooklet, which are the second and fifth
  // boxes.
  const bool shown[] = {true, false, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Child<QCheckBox>(*w, drawOn[i])->isChecked(), shown[i]) << drawOn[i];

  Child<QCheckBox>(*w, "CheckBox4")->setChecked(false);
  Child<QSpinBox>(*w, "SpinEdit1")->setValue(9);  // kept to 0..7
  Child<QSpinBox>(*w, "SpinEdit2")->setValue(4);
  Child<QCheckBox>(*w, "CheckBox5")->setChecked(false);
  Child<QCheckBox>(*w, "CheckBox6")->setChecked(false);
  Child<QCheckBox>(*w, "mbTBXCheckBox2")->setChecked(true);
  QTest::mouseClick(Child<QPushButton>(*w, "NextBtn"), Qt::LeftButton);

  TCDLabel rewritten;
  rewritten.LoadFromStream(ReadFile(TemplateFile()), false);
  EXPECT_FALSE(rewritten.FOnlyFolders);
  EXPECT_EQ(rewritten.FMaxLevels, 7);
  EXPECT_EQ(rewritten.FColumns, 4);
  EXPECT_FALSE(rewritten.FColumnSeparators);
  EXPECT_FALSE(rewritten.GetSide(siFront)->FDrawList);
  // This box was not touched, so the value read from the file must come back.
  EXPECT_FALSE(rewritten.GetSide(siInside)->FDrawList);
  EXPECT_TRUE(rewritten.GetSide(siBooklet)->FDrawList);
  // Everything else is as it was: the original with the same changes writes the same bytes.
  original.SetOnlyFolders(false);
  // The spin box held 7 after being given 9, so 7 is what the file must contain.
  original.SetMaxLevels(7);
  original.SetColumns(4);
  original.SetColumnSeparators(false);
  original.GetSide(siFront)->SetDrawList(false);
  original.GetSide(siBooklet)->SetDrawList(true);
  // Comparing whole files catches a change in any saved setting, including those no check here
  // names.
  EXPECT_EQ(rewritten.SaveToBytes(false), original.SaveToBytes(false));
  // These two look at the loaded design itself, as equal bytes alone would not show that the shape
  // and the width were saved at all.
  EXPECT_EQ(rewritten.GetSide(siFront)->FObjects->GetCount(), 1);
  EXPECT_DOUBLE_EQ(rewritten.FFrontWidth, 5.0);
}

TEST_F(ConfigWizard, LeavingTheTemplatePageUnchangedWritesWhatWasRead) {
  TCDLabel original;
  FillSampleTemplate(original);
  const QByteArray bytes = original.SaveToBytes(false);
  WriteFile(TemplateFile(), bytes);
  auto w = Wizard();
  w->ShowPage(3);
  w->ShowPage(2);
  EXPECT_EQ(ReadFile(TemplateFile()), bytes);
}

TEST_F(ConfigWizard, AMissingTemplateIsCreatedWithThePagesValues) {
  // The test means something only if the templates folder starts without this file.
  ASSERT_FALSE(QFile::exists(TemplateFile()));
  auto w = Wizard();
  w->ShowPage(3);
  EXPECT_TRUE(w->TemplateWritable());
  EXPECT_EQ(Child<QSpinBox>(*w, "SpinEdit2")->value(), 3);  // a new design's
  Child<QSpinBox>(*w, "SpinEdit2")->setValue(1);
  // Finish is clicked with the template page still open, so it has to write the file itself.
  QTest::mouseClick(Child<QPushButton>(*w, "FinishBtn"), Qt::LeftButton);
  TCDLabel written;
  written.LoadFromStream(ReadFile(TemplateFile()), false);
  EXPECT_EQ(written.FColumns, 1);
}

// A template the reader refuses (damaged, or of a newer version) is the user's design still: the
// page shows it cannot be read and leaving it writes nothing.
TEST_F(ConfigWizard, ATemplateThatCannotBeReadIsNeverWrittenOver) {
  TCDLabel sample;
  FillSampleTemplate(sample);
  const QByteArray whole = sample.SaveToBytes(false);
  const QByteArray damaged[] = {
      whole.left(whole.size() / 2),                     // cut short
      QByteArray("not a design at all, only words\n"),  // foreign
  };
  for (const QByteArray& bytes : damaged) {
    WriteFile(TemplateFile(), bytes);
    auto w = Wizard();
    // Needed for the isVisible check on Label14 below.
    w->show();
    w->ShowPage(3);
    EXPECT_FALSE(w->TemplateWritable());
    EXPECT_FALSE(Child<QWidget>(*w, "GroupBox2")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(*w, "Label14")->isVisible());
    // setChecked works on a disabled box too, so the page now holds a changed value that must
    // still not reach the file.
    Child<QCheckBox>(*w, "CheckBox4")->setChecked(true);
    // Tries both ways of storing, leaving the page and then Finish, before the file is compared.
    w->ShowPage(4);
    QTest::mouseClick(Child<QPushButton>(*w, "FinishBtn"), Qt::LeftButton);
    EXPECT_EQ(ReadFile(TemplateFile()), bytes);
  }
}

TEST_F(ConfigWizard, FinishStoresThePageShownAndMarksTheWizardDone) {
  TKeyValues& v = center->Values();
  {
    auto w = Wizard();
    w->ShowPage(2);
    Child<QLineEdit>(*w, "Edit1")->setText("finish.test");
    // The page was never left, so the server name can only have been stored by Finish.
    QTest::mouseClick(Child<QPushButton>(*w, "FinishBtn"), Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(v.GetString("Server"), "finish.test");
    EXPECT_TRUE(v.GetFlag("ConfigWizard"));
  }
  // Clears the mark left by the first wizard; otherwise the last check could not tell whether
  // closing had set it.
  v.SetValue("ConfigWizard", false);
  {
    // Closed without Finish: what the pages stored stays, the wizard is not marked done.
    auto w = Wizard();
    w->ShowPage(2);
    Child<QLineEdit>(*w, "Edit1")->setText("visited.test");
    w->ShowPage(3);
    w->reject();
    EXPECT_EQ(v.GetString("Server"), "visited.test");
    EXPECT_FALSE(v.GetFlag("ConfigWizard"));
  }
}

}  // namespace
