// Controls bound to settings by object name: every kind of control against every type of
// setting, the round trip through the settings store's file, names that are missing on either
// side, and values the control keeps within its own range.
#include "controls/setting_controls.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "controls/themed_controls.h"
#include "core/settings/registry_center.h"

namespace {

TSettingReader ReaderOf(const TKeyValues& values) {
  return [&values](const QString& name) { return values.TypedValue(name); };
}
TSettingWriter WriterOf(TKeyValues& values) {
  return [&values](const QString& name, const QVariant& v) { return values.SetTypedValue(name, v); };
}

// A form with one control of each kind, named as a form would name them.
struct Form {
  QWidget form;
  TmbTBXSpinEdit* seCopies = new TmbTBXSpinEdit(&form);
  TmbTBXFloatSpinEdit* seMargin = new TmbTBXFloatSpinEdit(&form);
  TmbTBXCheckBox* cbShowTips = new TmbTBXCheckBox(&form);
  TmbTBXCheckBox* cbAsInteger = new TmbTBXCheckBox(&form);
  TmbTBXRadioButton* rbMetric = new TmbTBXRadioButton(&form);
  TmbTBXRadioGroup* rgUnits = new TmbTBXRadioGroup(&form);
  TmbTBXComboBox* cmbByIndex = new TmbTBXComboBox(&form);
  TmbTBXComboBox* cmbByText = new TmbTBXComboBox(&form);
  TmbTBXComboBox* cmbTyped = new TmbTBXComboBox(&form);
  TmbTBXEdit* edServer = new TmbTBXEdit(&form);

  Form() {
    form.setObjectName(QStringLiteral("frmOptions"));
    const auto name = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    name(seCopies, "seCopies");
    seCopies->setRange(1, 99);
    name(seMargin, "seMargin");
    seMargin->setRange(0, 50);
    name(cbShowTips, "cbShowTips");
    name(cbAsInteger, "cbAsInteger");
    name(rbMetric, "rbMetric");
    name(rgUnits, "rgUnits");
    rgUnits->SetItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("in")});
    name(cmbByIndex, "cmbByIndex");
    cmbByIndex->addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    name(cmbByText, "cmbByText");
    cmbByText->addItems({QStringLiteral("Vista"), QStringLiteral("Office"), QStringLiteral("Default")});
    name(cmbTyped, "cmbTyped");
    cmbTyped->setEditable(true);
    cmbTyped->addItems({QStringLiteral("8"), QStringLiteral("10")});
    name(edServer, "edServer");
  }
};

constexpr TSettingControl kBindings[] = {
    {"seCopies", "Copies"},       {"seMargin", "Margin"},     {"cbShowTips", "ShowTips"},
    {"cbAsInteger", "AsInteger"}, {"rbMetric", "Metric"},     {"rgUnits", "Units"},
    {"cmbByIndex", "Quality"},    {"cmbByText", "Theme"},     {"cmbTyped", "FontSize"},
    {"edServer", "Server"},
};

// The settings of the table above with their defaults (the type of each is that of its default).
void AddSettings(TKeyValues& v) {
  v.Add(QStringLiteral("Copies"), 1);
  v.Add(QStringLiteral("Margin"), 0.0);
  v.Add(QStringLiteral("ShowTips"), true);
  v.Add(QStringLiteral("AsInteger"), 0);  // a flag kept as an integer: True is -1
  v.Add(QStringLiteral("Metric"), false);
  v.Add(QStringLiteral("Units"), 0);
  v.Add(QStringLiteral("Quality"), 0);
  v.Add(QStringLiteral("Theme"), QStringLiteral("Vista"));
  v.Add(QStringLiteral("FontSize"), QStringLiteral("10"));
  v.Add(QStringLiteral("Server"), QString());
}

// Whatever the user changes on a bound control of any kind is reported, once per change; a
// change on a control that is not bound is not.
TEST(SettingControls, EveryChangeByTheUserIsReported) {
  Form f;
  // One below the other, so that each click lands on its own control.
  auto* column = new QVBoxLayout(&f.form);
  for (QWidget* w : f.form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) column->addWidget(w);
  f.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
  TKeyValues values;
  AddSettings(values);
  LoadSettingControls(&f.form, kBindings, ReaderOf(values));
  int reported = 0;
  TrackSettingControls(&f.form, kBindings, [&reported] { ++reported; });
  // A click on a check or radio button's mark.
  const auto clickMark = [](QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  };
  const struct {
    const char* control;
    std::function<void()> act;
  } cases[] = {
      {"seCopies", [&] { QTest::keyClick(f.seCopies, Qt::Key_Up); }},
      {"seMargin", [&] { QTest::keyClick(f.seMargin, Qt::Key_Up); }},
      {"cbShowTips", [&] { clickMark(f.cbShowTips); }},
      {"rbMetric", [&] { clickMark(f.rbMetric); }},
      {"rgUnits", [&] { clickMark(f.rgUnits->Button(2)); }},
      {"cmbByIndex", [&] { QTest::keyClick(f.cmbByIndex, Qt::Key_Down); }},
      {"cmbByText", [&] { QTest::keyClick(f.cmbByText, Qt::Key_Down); }},
      {"cmbTyped", [&] { QTest::keyClicks(f.cmbTyped->lineEdit(), QStringLiteral("2")); }},
      {"edServer", [&] { QTest::keyClicks(f.edServer, QStringLiteral("x")); }},
  };
  for (const auto& c : cases) {
    const int before = reported;
    c.act();
    EXPECT_EQ(reported - before, 1) << c.control;
  }
  // Not bound: nothing to report.
  auto* spare = new TmbTBXEdit(&f.form);
  spare->setObjectName(QStringLiteral("edSpare"));
  spare->show();
  const int before = reported;
  QTest::keyClicks(spare, QStringLiteral("y"));
  EXPECT_EQ(reported, before);
}

// A binding table is checked row by row: a misspelt control, a misspelt setting and a control of
// no known kind are each named; rows that hold are not.
TEST(SettingControls, EveryRowThatDoesNotResolveIsNamed) {
  Form f;
  auto* label = new QWidget(&f.form);
  label->setObjectName(QStringLiteral("lblPlain"));
  TKeyValues values;
  AddSettings(values);
  const struct {
    TSettingControl row;
    const char* fault;  // nullptr: the row holds
  } cases[] = {
      {{"seCopies", "Copies"}, nullptr},
      {{"edServer", "Server"}, nullptr},
      {{"seCopise", "Copies"}, "seCopise -> Copies: no such control"},
      {{"seCopies", "Copeis"}, "seCopies -> Copeis: no such setting"},
      {{"lblPlain", "Server"}, "lblPlain -> Server: a control of no known kind"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.row.Control) + " " + c.row.Setting);
    const TSettingControl table[] = {c.row};
    const QString faults = UnresolvedSettingControls(&f.form, table, ReaderOf(values)).join(u'\n');
    EXPECT_EQ(faults.toStdString(), c.fault ? c.fault : "");
  }
  EXPECT_EQ(UnresolvedSettingControls(&f.form, kBindings, ReaderOf(values)).join(u'\n').toStdString(), "");
}

// Each kind of control against the setting types it shows: the stored value, what the control
// then shows, and what storing it writes back (in the setting's own type).
TEST(SettingControls, EachControlKindShowsAndStoresItsSettingType) {
  struct Case {
    const char* setting;
    QVariant stored;
    std::function<bool(const Form&)> shows;
    QVariant writtenBack;
  };
  const Case cases[] = {
      {"Copies", 7, [](const Form& f) { return f.seCopies->value() == 7; }, 7},
      {"Margin", 12.5, [](const Form& f) { return f.seMargin->value() == 12.5; }, 12.5},
      {"ShowTips", false, [](const Form& f) { return !f.cbShowTips->isChecked(); }, false},
      {"ShowTips", true, [](const Form& f) { return f.cbShowTips->isChecked(); }, true},
      {"AsInteger", -1, [](const Form& f) { return f.cbAsInteger->isChecked(); }, -1},
      {"AsInteger", 1, [](const Form& f) { return f.cbAsInteger->isChecked(); }, -1},
      {"AsInteger", 0, [](const Form& f) { return !f.cbAsInteger->isChecked(); }, 0},
      {"Metric", true, [](const Form& f) { return f.rbMetric->isChecked(); }, true},
      {"Units", 2, [](const Form& f) { return f.rgUnits->ItemIndex() == 2; }, 2},
      {"Units", -1, [](const Form& f) { return f.rgUnits->ItemIndex() == -1; }, -1},
      {"Quality", 1, [](const Form& f) { return f.cmbByIndex->currentText() == "Medium"; }, 1},
      {"Theme", QStringLiteral("Office"), [](const Form& f) { return f.cmbByText->currentIndex() == 1; },
       QStringLiteral("Office")},
      {"FontSize", QStringLiteral("13"), [](const Form& f) { return f.cmbTyped->currentText() == "13"; },
       QStringLiteral("13")},
      {"Server", QStringLiteral("cddb.example"), [](const Form& f) { return f.edServer->text() == "cddb.example"; },
       QStringLiteral("cddb.example")},
  };
  for (const Case& c : cases) {
    TKeyValues values;
    AddSettings(values);
    ASSERT_TRUE(values.SetTypedValue(QString::fromLatin1(c.setting), c.stored)) << c.setting;
    Form f;
    EXPECT_EQ(LoadSettingControls(&f.form, kBindings, ReaderOf(values)), int(std::size(kBindings)));
    EXPECT_TRUE(c.shows(f)) << c.setting << " " << c.stored.toString().toStdString();

    // Another value in the store, then the form writes its own back.
    TKeyValues other;
    AddSettings(other);
    EXPECT_EQ(StoreSettingControls(&f.form, kBindings, ReaderOf(other), WriterOf(other)), int(std::size(kBindings)));
    const QVariant back = other.GetValue(QString::fromLatin1(c.setting));
    EXPECT_EQ(back, c.writtenBack) << c.setting << " " << back.toString().toStdString();
    EXPECT_EQ(back.typeId(), values.FindValue(QString::fromLatin1(c.setting))->DefaultValue().typeId()) << c.setting;
  }
}

// What a form shows survives the store's file: stored, saved, read by a new store, shown on a
// new form.
TEST(SettingControls, RoundTripThroughTheStoreFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.json"));
  {
    TRegistryCenter center(file);
    center.SetKey(QStringLiteral("\\SOFTWARE\\Test"));
    AddSettings(center.Values());
    Form f;
    f.seCopies->setValue(42);
    f.seMargin->setValue(3.25);
    f.cbShowTips->setChecked(false);
    f.cbAsInteger->setChecked(true);
    f.rbMetric->setChecked(true);
    f.rgUnits->SetItemIndex(1);
    f.cmbByIndex->setCurrentIndex(2);
    f.cmbByText->setCurrentIndex(2);
    f.cmbTyped->setEditText(QStringLiteral("17"));
    f.edServer->setText(QStringLiteral("localhost:8880"));
    StoreSettingControls(&f.form, kBindings, ReaderOf(center.Values()), WriterOf(center.Values()));
    center.SaveValues();
  }
  TRegistryCenter center(file);
  center.SetKey(QStringLiteral("\\SOFTWARE\\Test"));
  AddSettings(center.Values());
  center.LoadValues();
  EXPECT_EQ(center.Values().GetInt(QStringLiteral("AsInteger")), -1);
  Form f;
  EXPECT_EQ(LoadSettingControls(&f.form, kBindings, ReaderOf(center.Values())), int(std::size(kBindings)));
  EXPECT_EQ(f.seCopies->value(), 42);
  EXPECT_DOUBLE_EQ(f.seMargin->value(), 3.25);
  EXPECT_FALSE(f.cbShowTips->isChecked());
  EXPECT_TRUE(f.cbAsInteger->isChecked());
  EXPECT_TRUE(f.rbMetric->isChecked());
  EXPECT_EQ(f.rgUnits->ItemIndex(), 1);
  EXPECT_EQ(f.cmbByIndex->currentIndex(), 2);
  EXPECT_EQ(f.cmbByText->currentText(), QStringLiteral("Default"));
  EXPECT_EQ(f.cmbTyped->currentText(), QStringLiteral("17"));
  EXPECT_EQ(f.edServer->text(), QStringLiteral("localhost:8880"));
}

// A binding whose control is not on the form, or whose setting is not in the table, is passed
// over: the rest are still loaded and stored, and nothing is added to the table.
TEST(SettingControls, UnknownNamesAreIgnored) {
  TKeyValues values;
  AddSettings(values);
  values.SetTypedValue(QStringLiteral("Copies"), 5);
  const TSettingControl bindings[] = {
      {"seNoSuchControl", "Copies"},
      {"seCopies", "NoSuchSetting"},
      {"edServer", "Server"},
      {"form", "Copies"},  // a name that is nobody's
  };
  Form f;
  f.seCopies->setValue(9);
  values.SetTypedValue(QStringLiteral("Server"), QStringLiteral("a.example"));
  EXPECT_EQ(LoadSettingControls(&f.form, bindings, ReaderOf(values)), 1);
  EXPECT_EQ(f.seCopies->value(), 9);
  EXPECT_EQ(f.edServer->text(), QStringLiteral("a.example"));
  f.edServer->setText(QStringLiteral("b.example"));
  const int count = values.Count();
  EXPECT_EQ(StoreSettingControls(&f.form, bindings, ReaderOf(values), WriterOf(values)), 1);
  EXPECT_EQ(values.Count(), count);
  EXPECT_EQ(values.GetInt(QStringLiteral("Copies")), 5);
  EXPECT_EQ(values.GetString(QStringLiteral("Server")), QStringLiteral("b.example"));
}

// A stored value outside what the control offers is brought into its range by the control, and
// the control's value is what goes back.
TEST(SettingControls, OutOfRangeValuesAreClampedByTheControl) {
  struct Case {
    const char* setting;
    QVariant stored;
    QVariant shownAndWritten;
  };
  const Case cases[] = {
      {"Copies", 5000, 99},         {"Copies", -3, 1},
      {"Margin", 1e9, 50.0},        {"Margin", -2.5, 0.0},
      {"Units", 7, 2},              {"Units", -9, -1},
      {"Quality", 40, 2},           {"Quality", -40, -1},
      {"Theme", QStringLiteral("No such theme"), QString()},
  };
  for (const Case& c : cases) {
    TKeyValues values;
    AddSettings(values);
    ASSERT_TRUE(values.SetTypedValue(QString::fromLatin1(c.setting), c.stored)) << c.setting;
    Form f;
    LoadSettingControls(&f.form, kBindings, ReaderOf(values));
    StoreSettingControls(&f.form, kBindings, ReaderOf(values), WriterOf(values));
    EXPECT_EQ(values.GetValue(QString::fromLatin1(c.setting)), c.shownAndWritten)
        << c.setting << " " << c.stored.toString().toStdString();
  }
}

// A stored value of the wrong sort for its control (a word where a number belongs) leaves the
// control as it was.
TEST(SettingControls, ValuesOfTheWrongSortLeaveTheControl) {
  Form f;
  f.seCopies->setValue(3);
  f.rgUnits->SetItemIndex(1);
  const TSettingReader read = [](const QString&) { return std::optional<QVariant>(QStringLiteral("many")); };
  const TSettingControl bindings[] = {{"seCopies", "Copies"}, {"rgUnits", "Units"}};
  EXPECT_EQ(LoadSettingControls(&f.form, bindings, read), 0);
  EXPECT_EQ(f.seCopies->value(), 3);
  EXPECT_EQ(f.rgUnits->ItemIndex(), 1);
}

}  // namespace
