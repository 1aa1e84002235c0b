/*
 * Checks the rules that turn control states and theme names into what is painted. A state name
 * becomes a TItemInfo record, from which a theme picks its item colour; PaintStateName goes the
 * other way and derives the name from a control's state, focus and enabled flag. The remaining
 * tests cover colour blending, the lookup of themes by name and the contrast of their text.
 */
#include <gtest/gtest.h>

#include "controls/theme.h"
#include "controls/themed_controls.h"
#include "tests/controls/flat_theme.h"

// The state names that controls pass to the theme, as records.
TEST(ThemeRecord, StateNamesFillPushedHoverAndSelected) {
  // Names match exactly, including case: "Over" and "pressed" give the same record as "normal".
  struct Case {
    const char* name;
    bool pushed;
    int hover;
    bool selected;
  } cases[] = {
      {"normal", false, 0, false},      {"over", false, 2, false},        {"hot", false, 2, false},
      {"down", true, 2, false},         {"checked", false, 0, true},      {"checkedhot", false, 2, true},
      {"checked-hot", false, 2, true},  {"checked-down", true, 2, true},  {"Over", false, 0, false},
      {"pressed", false, 0, false},
  };
  for (const Case& c : cases) {
    const TItemInfo info = FillItemInfo(c.name);
    EXPECT_EQ(info.Pushed, c.pushed) << c.name;
    EXPECT_EQ(info.HoverKind, c.hover) << c.name;
    EXPECT_EQ(info.Selected, c.selected) << c.name;
    EXPECT_EQ(info.ViewType, 0x1001);
    EXPECT_EQ(info.ItemOptions, 0x21);
  }
  // Each flag changes one field for its state: tabDown makes "down" selected as well, and
  // panelCheckedDown takes the hover kind of "checked-down" from 2 to 0.
  EXPECT_TRUE(FillItemInfo("down", true, /*tabDown=*/true).Selected);
  EXPECT_EQ(FillItemInfo("checked-down", true, false, /*panelCheckedDown=*/true).HoverKind, 0);
  EXPECT_FALSE(FillItemInfo("normal", false).Enabled);
}

TEST(ThemeRecord, ColourBlendRoundsHalfUpAndStaysInRange) {
  // The weight belongs to the first colour, in percent up to 99 and per mille from 100. So 25 of
  // red 200 over black gives 50, while 100 means a tenth: 25.5, rounded to 26.
  struct Case {
    QColor a, b;
    int weight;
    QColor expected;
  } cases[] = {
      {QColor(0, 0, 0), QColor(255, 255, 255), 50, QColor(128, 128, 128)},   // 127.5 rounds up
      {QColor(10, 20, 30), QColor(20, 40, 60), 50, QColor(15, 30, 45)},
      {QColor(200, 0, 0), QColor(0, 0, 0), 25, QColor(50, 0, 0)},
      {QColor(255, 255, 255), QColor(0, 0, 0), 100, QColor(26, 26, 26)},    // per mille above 99
      {QColor(255, 255, 255), QColor(0, 0, 0), 5000, QColor(255, 255, 255)}, // clamped, not wrapped
      {QColor(255, 0, 0), QColor(0, 0, 255), -300, QColor(0, 0, 255)},       // clamped at 0
  };
  for (const Case& c : cases) EXPECT_EQ(ColorBlend(c.a, c.b, c.weight), c.expected) << c.weight;
}

TEST(ThemeList, VistaIsTheDefaultForAnEmptyOrUnknownName) {
  const QStringList names = ThemeNames();
  EXPECT_TRUE(names.contains("Vista"));
  EXPECT_TRUE(names.contains("Default"));
  EXPECT_EQ(names.first(), "Vista");
  EXPECT_EQ(SetCurrentTheme(""), "Vista");
  EXPECT_EQ(SetCurrentTheme("No Such Theme"), "Vista");
  // The lookup ignores case and returns the name as the theme spells it.
  EXPECT_EQ(SetCurrentTheme("default"), "Default");
  EXPECT_EQ(CurrentTheme().Name(), "Default");
  // The current theme outlives the test, so the default is put back.
  SetCurrentTheme("Vista");
}

TEST(ThemeList, EveryNamedThemeHasDistinctStatesAndReadableText) {
  for (const QString& name : ThemeNames()) {
    const TTheme* theme = FindTheme(name);
    ASSERT_NE(theme, nullptr);
    const TThemeData& d = theme->Data();
    EXPECT_NE(theme->ItemColor(FillItemInfo("normal")), theme->ItemColor(FillItemInfo("down"))) << name;
    // Text stands out from the surfaces it is drawn on.
    auto contrast = [](const QColor& a, const QColor& b) { return std::abs(a.lightness() - b.lightness()); };
    // Lightness runs from 0 to 255 and the difference is absolute, so dark text on light and light
    // text on dark pass alike.
    EXPECT_GT(contrast(d.Text, d.Window), 100) << name;
    EXPECT_GT(contrast(d.Text, d.Base), 100) << name;
    EXPECT_GT(contrast(d.HighlightText, d.Highlight), 60) << name;
  }
}

// The spin button picture lands 18 pixels left for the theme named "Default", 19 otherwise.
TEST(ThemeRecord, SpinButtonOffsetFollowsTheThemeName) {
  EXPECT_EQ(SpinButtonPictureOffset(*FindTheme("Default")), -18);
  EXPECT_EQ(SpinButtonPictureOffset(*FindTheme("Vista")), -19);
  TThemeData lower = flat::MakeFlatTheme("DEFAULT");
  // This theme is built directly and never registered, so the offset depends on the name it
  // carries, whatever its case.
  EXPECT_EQ(SpinButtonPictureOffset(TTheme(lower)), -18);
}

// FState, HotTracking, focus and Enabled give the painted state.
TEST(ThemeRecord, PaintStateFollowsStateFocusAndEnabled) {
  using R = TStateRule;
  // The rules differ where states compete. With state 2 and focus, Edit paints "over" but Combo
  // stays "down". A disabled Edit or Combo falls back to "normal", while SpinButton still shows
  // "down". State 1 without hot tracking or focus is "normal".
  struct Case {
    R rule;
    int state;
    bool hot, focused, enabled;
    const char* expected;
  } cases[] = {
      {R::Edit, 0, true, false, true, "normal"},   {R::Edit, 1, true, false, true, "over"},
      {R::Edit, 2, true, false, true, "down"},     {R::Edit, 1, false, false, true, "normal"},
      {R::Edit, 2, true, true, true, "over"},      {R::Edit, 0, false, true, true, "over"},
      {R::Edit, 1, true, false, false, "normal"},  {R::Combo, 1, false, true, true, "over"},
      {R::Combo, 2, true, true, true, "down"},     {R::Combo, 1, false, false, true, "normal"},
      {R::Combo, 2, true, false, false, "normal"}, {R::SpinButton, 1, false, true, true, "over"},
      {R::SpinButton, 2, true, false, false, "down"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaintStateName(c.rule, c.state, c.hot, c.focused, c.enabled), c.expected)
        << int(c.rule) << " " << c.state << " " << c.hot << c.focused << c.enabled;
  }
}
