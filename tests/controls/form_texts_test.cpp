#include <gtest/gtest.h>

#include <QLabel>

#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"

TEST(FormTexts, CaptionsComeFromTheFormsTableByObjectName) {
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
  auto* other = new TmbTBXButton(QStringLiteral("keep"), &form);
  other->setObjectName("Button2");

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
