/*
 * Captions are registered in a table under a form's object name, and the tests read them back from
 * the window and its controls. The first test calls ApplyFormTexts itself after each change of
 * language, while the second relies on SwitchLanguage to reach a window that is already shown. The
 * current language is shared by the whole process, and both tests leave it at English.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"

TEST(FormTexts, CaptionsComeFromTheFormsTableByObjectName) {
  // Each row holds an object name, the English text and the Serbian text. The row named like the
  // form itself supplies the window title.
  lang::RegisterCaptions("frmFormTextsTest", {{"frmFormTextsTest", "Settings", "Podešavanja"},
                                              {"Button1", "&Ok", "&U redu"},
                                              {"CheckBox1", "Show grid", "Prikaži mrežu"},
                                              {"Label1", "Name:", "Naziv:"},
                                              {"GroupBox1", "Paper", "Papir"}});
  QWidget form;
  form.setObjectName("frmFormTextsTest");
  auto* group = new TmbTBXGroupBox(&form);
  group->setObjectName("GroupBox1");
  auto* button = new TmbTBXButton(QStringLiteral("x"), group);  // nested controls too
  button->setObjectName("Button1");
  auto* check = new TmbTBXCheckBox(&form);
  check->setObjectName("CheckBox1");
  auto* label = new QLabel(&form);
  label->setObjectName("Label1");
  // Button2 has no row in the table, so its own text must survive both passes.
  auto* other = new TmbTBXButton(QStringLiteral("keep"), &form);
  other->setObjectName("Button2");

  // English comes second, so that pass must replace Serbian captions already in place, not merely
  // fill in the initial ones.
  for (int language : {lang::kSerbian, lang::kEnglish}) {
    lang::SetCurrentLanguage(language);
    ApplyFormTexts(&form);
    const bool sr = language == lang::kSerbian;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(sr ? "Podešavanja" : "Settings"));
    EXPECT_EQ(group->title(), QString::fromUtf8(sr ? "Papir" : "Paper"));
    EXPECT_EQ(button->text(), QString::fromUtf8(sr ? "&U redu" : "&Ok"));
    EXPECT_EQ(check->text(), QString::fromUtf8(sr ? "Prikaži mrežu" : "Show grid"));
    EXPECT_EQ(label->text(), QString::fromUtf8(sr ? "Naziv:" : "Name:"));
    EXPECT_EQ(other->text(), QStringLiteral("keep"));
  }
}

TEST(FormTexts, ALanguageSwitchRetitlesEveryOpenWindow) {
  lang::RegisterCaptions("frmSwitchTest", {{"frmSwitchTest", "Options", "Opcije"},
                                           {"Button1", "&Close", "&Zatvori"}});
  QWidget form;
  form.setObjectName("frmSwitchTest");
  auto* button = new TmbTBXButton(QStringLiteral("x"), &form);
  button->setObjectName("Button1");
  ApplyFormTexts(&form);
  form.show();
  struct Watcher : QWidget {
    int changes = 0;
    void changeEvent(QEvent* e) override {
      if (e->type() == QEvent::LanguageChange) ++changes;
      QWidget::changeEvent(e);
    }
  } watcher;  // a window with numbered texts of its own hears of the switch too
  EXPECT_TRUE(SwitchLanguage(lang::kSerbian));
  EXPECT_EQ(form.windowTitle(), "Opcije");
  EXPECT_EQ(button->text(), "&Zatvori");
  // At least one, not exactly one: Qt also sends LanguageChange when a translator is installed or
  // removed, so a single switch may deliver several.
  EXPECT_GE(watcher.changes, 1);
  EXPECT_TRUE(SwitchLanguage(lang::kEnglish));
  EXPECT_EQ(button->text(), "&Close");
  // An unknown language number is refused, and the language chosen before stays current.
  EXPECT_FALSE(SwitchLanguage(999));
  EXPECT_EQ(lang::CurrentLanguage(), lang::kEnglish);
}
