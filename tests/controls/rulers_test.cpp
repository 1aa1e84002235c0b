/*
 * Checks the ruler arithmetic first and the painted widgets after it. ComputeRulerScale turns
 * units, zoom and step into major, half and quarter ticks, and the expected pixel positions follow
 * from 96 pixels per inch, with a fixed text measure so that no font plays a part. The widget
 * tests sample single pixels of a grabbed image and compare them with the flat test theme. The
 * default QLocale and the current theme are shared by the whole process, so a test that depends on
 * one sets it first.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "controls/rulers.h"
#include "tests/controls/flat_theme.h"

namespace {

// Labels 6 pixels a character wide.
int NarrowText(const QString& t) { return 6 * t.size(); }

struct ScaleCase {
  const char* what;
  TCSSMeasureUnit units;
  int zoom;
  double skip;
  QList<int> firstMajor;
  QStringList firstLabels;
  bool labels;
  QList<int> firstHalf;
  // An empty list demands that the scale has no quarter ticks at all; an empty firstHalf makes no
  // such demand.
  QList<int> firstQuarter;
};

}  // namespace

// Inches, centimetres and millimetres at zoom 100 and 250 on a scale from pixel 23 to 623.
TEST(Ruler, TicksAndLabelsPerUnitAndZoom) {
  // The expected labels use a decimal point, and labels follow the default locale: under a German
  // one "0.5" would read "0,5".
  QLocale::setDefault(QLocale::c());
  // Positions are rounded from the exact step, not added up from rounded ones. A centimetre at
  // zoom 100 is 96 / 2.54 = 37.795 pixels, so ticks fall at 60.8, 98.6 and 136.4, giving 61, 99
  // and 136 with gaps of 38 and 37. Ten millimetres make the same step but have wider numbers, and
  // that alone costs them the quarter ticks.
  const QList<ScaleCase> cases = {
      {"inches 100", TCSSMeasureUnit::muInches, 100, 0.5, {71, 119, 167}, {"0.5", "1", "1.5"}, true, {47, 95}, {35, 59}},
      {"inches 250", TCSSMeasureUnit::muInches, 250, 0.5, {143, 263, 383}, {"0.5", "1", "1.5"}, true, {83, 203}, {53, 113}},
      {"centimetres 100", TCSSMeasureUnit::muCentimeters, 100, 1, {61, 99, 136}, {"1", "2", "3"}, true, {42, 80}, {32, 51}},
      {"centimetres 250", TCSSMeasureUnit::muCentimeters, 250, 1, {117, 212, 306}, {"1", "2", "3"}, true, {70, 165}, {47, 94}},
      {"millimetres 100", TCSSMeasureUnit::muMilimeters, 100, 10, {61, 99, 136}, {"10", "20", "30"}, true, {42, 80}, {}},
      {"millimetres 250", TCSSMeasureUnit::muMilimeters, 250, 10, {117, 212, 306}, {"10", "20", "30"}, true, {70, 165}, {47, 94}},
      // Numbers wider than the step: ticks only.
      {"millimetres 100 by 1", TCSSMeasureUnit::muMilimeters, 100, 1, {27, 31, 34}, {"1", "2", "3"}, false, {}, {}},
  };
  for (const ScaleCase& c : cases) {
    TRulerScaleParams params;
    params.Units = c.units;
    params.ZoomPercent = c.zoom;
    params.SkipUnits = c.skip;
    const TRulerScale s = ComputeRulerScale(params, 23, 623, false, NarrowText);
    // The loop below indexes three ticks, so a shorter list has to end the test here.
    ASSERT_GE(s.Major.size(), 3) << c.what;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.Major[i].Pos, c.firstMajor[i]) << c.what << " tick " << i;
      EXPECT_EQ(s.Major[i].Label, c.firstLabels[i]) << c.what << " tick " << i;
      EXPECT_EQ(s.Major[i].LabelShown, c.labels) << c.what << " tick " << i;
    }
    // value() yields 0 past the end of the list, so a missing tick shows up as a wrong position
    // instead of an invalid index.
    for (int i = 0; i < c.firstHalf.size(); ++i) EXPECT_EQ(s.Half.value(i), c.firstHalf[i]) << c.what << " half " << i;
    for (int i = 0; i < c.firstQuarter.size(); ++i)
      EXPECT_EQ(s.Quarter.value(i), c.firstQuarter[i]) << c.what << " quarter " << i;
    // Quarter ticks only where the numbers leave room for them.
    EXPECT_EQ(s.Quarter.isEmpty(), c.firstQuarter.isEmpty()) << c.what;
    // No tick lies past the end of the scale.
    for (const TRulerTick& t : s.Major) EXPECT_LT(t.Pos, 623) << c.what;
  }
}

TEST(Ruler, MillimetreStepsAtScreenResolution) {
  TRulerScaleParams params;
  params.Units = TCSSMeasureUnit::muMilimeters;
  params.SkipUnits = 10;
  const TRulerScale s = ComputeRulerScale(params, 0, 400, true, NarrowText);
  // The steps stay fractional: 37.795 is ten millimetres, and the other two are its half and its
  // quarter.
  EXPECT_NEAR(s.MajorStep, 37.795, 0.001);
  EXPECT_NEAR(s.HalfStep, 18.898, 0.001);
  EXPECT_NEAR(s.QuarterStep, 9.449, 0.001);
}

TEST(Ruler, FirstTickLocaleAndDegenerateSteps) {
  TRulerScaleParams params;
  params.Units = TCSSMeasureUnit::muInches;
  params.SkipUnits = 0.5;
  // ShowFirst adds a tick on the start pixel itself, labelled with StartAt; the next label is
  // StartAt plus one step, 2.5, written with the German comma.
  params.ShowFirst = true;
  params.StartAt = 2;
  QLocale::setDefault(QLocale(QLocale::German));
  TRulerScale s = ComputeRulerScale(params, 10, 400, false, NarrowText);
  ASSERT_FALSE(s.Major.isEmpty());
  EXPECT_EQ(s.Major[0].Pos, 10);
  EXPECT_EQ(s.Major[0].Label, "2");
  EXPECT_EQ(s.Major[1].Label, "2,5");
  QLocale::setDefault(QLocale::c());
  // Numbers are written without a thousands separator, in any locale.
  struct Case {
    QLocale locale;
    double value;
    const char* text;
  } numbers[] = {{QLocale(QLocale::English, QLocale::UnitedStates), 1000, "1000"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), 12500, "12500"},
                 {QLocale(QLocale::German), 1000, "1000"},
                 {QLocale(QLocale::German), 1500.5, "1500,5"},
                 {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), 2000, "2000"}};
  for (const Case& c : numbers) {
    QLocale::setDefault(c.locale);
    // QLocale's own default formatting would group the thousands, as in "1,000" for the United
    // States. Only the decimal sign may follow the locale.
    EXPECT_EQ(RulerLabel(c.value), c.text) << c.locale.name();
  }
  QLocale::setDefault(QLocale::c());
  // A step of nothing, or a tiny one, draws nothing and takes no time.
  for (double skip : {0.0, -1.0, 1e-9}) {
    // At 1e-9 inches a step is about 1e-7 pixels, which would mean some 1e12 ticks over this
    // scale. ShowFirst is still set from above, so even the tick at the start has to go.
    params.SkipUnits = skip;
    s = ComputeRulerScale(params, 0, 100000, false, NarrowText);
    EXPECT_TRUE(s.Major.isEmpty() && s.Half.isEmpty() && s.Quarter.isEmpty()) << skip;
  }
  EXPECT_DOUBLE_EQ(RulerPixelsPerUnit(TCSSMeasureUnit::muPoints, 96, 100), 96 / 72.0);
  // A pica is 12 points, or 16 pixels at 96 per inch, and zoom 200 doubles that to 32.
  EXPECT_DOUBLE_EQ(RulerPixelsPerUnit(TCSSMeasureUnit::muPicas, 96, 200), 96 / 72.0 * 12 * 2);
}

// The painted ruler: band, scale, highlight (kept within the scale) and the marker line.
TEST(Ruler, PaintsHighlightAndMarkerInTheThemesColours) {
  QLocale::setDefault(QLocale::c());
  flat::UseFlatTheme();
  TmbTBXHorizontalRuler ruler;
  ruler.resize(400, 23);
  ruler.SetUnits(TCSSMeasureUnit::muCentimeters);
  ruler.SetSkipUnits(1);
  // A zoom of 0 would leave every step without length, so the setter raises it to 1.
  ruler.SetZoomPercent(0);
  EXPECT_EQ(ruler.ZoomPercent(), 1);
  ruler.SetZoomPercent(100);
  // Highlight and marker positions count from the widget's left edge, not from the scale's, which
  // begins at 23.
  ruler.SetHighlight(100, 150);
  ruler.SetMarkerPos(200);
  QImage image = ruler.grab().toImage();
  const QRect scale = ruler.ScaleRect();
  EXPECT_EQ(scale, QRect(23, 5, 400 - 46, 13));
  EXPECT_EQ(ruler.BandColor(), flat::kNormal);
  EXPECT_EQ(ruler.HighlightColor(), flat::kDown);
  EXPECT_EQ(image.pixelColor(5, 2), flat::kNormal);
  EXPECT_EQ(image.pixelColor(125, 6), flat::kDown);
  EXPECT_EQ(image.pixelColor(90, 6), ruler.ScaleColor());
  EXPECT_EQ(image.pixelColor(200, 6), ruler.TextColor());
  // Rows 6 and 16 lie near the top and bottom of the scale, which covers rows 5 to 17, so the
  // marker has to span its height.
  EXPECT_EQ(image.pixelColor(200, 16), ruler.TextColor());
  // Major ticks stand in the band below the scale at each centimetre.
  const int tick = ruler.Scale().Major.first().Pos;
  EXPECT_EQ(tick, 23 + 38);
  EXPECT_EQ(image.pixelColor(tick, 20), ruler.TextColor());

  // No marker at -1; a highlight wholly before the scale fills nothing.
  ruler.SetMarkerPos(-1);
  ruler.SetHighlight(0, 20);
  image = ruler.grab().toImage();
  EXPECT_EQ(image.pixelColor(200, 6), ruler.ScaleColor());
  for (int x = scale.left(); x < scale.left() + 10; ++x) EXPECT_NE(image.pixelColor(x, 6), flat::kDown);
  // A marker one pixel past the end draws nothing either.
  ruler.SetMarkerPos(scale.left() + scale.width() + 1);
  image = ruler.grab().toImage();
  EXPECT_NE(image.pixelColor(scale.left() + scale.width() + 1, 8), ruler.TextColor());
}

TEST(Ruler, ThemeSwitchRecolours) {
  flat::UseFlatTheme();
  TmbTBXVerticalRuler ruler;
  TThemeData d = flat::MakeFlatTheme("Test Flat Ruler");
  d.Normal = flat::Solid(QColor("#123456"));
  // Registration has to come before the switch, because SetCurrentTheme falls back to another
  // theme for a name it doesn't know. The ruler already exists by then, so its colour must be
  // looked up again after the change.
  RegisterTheme(d);
  SetCurrentTheme("Test Flat Ruler");
  EXPECT_EQ(ruler.BandColor(), QColor("#123456"));
  SetCurrentTheme("Test Flat");
  EXPECT_EQ(ruler.BandColor(), flat::kNormal);
}
