#pragma once
// Units, colours, font records, picture format codes, per-user folders, web links, help
// contexts and the business-card outline: the helpers every part of the program shares.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/canvas/canvas.h"
#include "platform/canvas/color.h"
#include "platform/canvas/geometry.h"

class QObject;
class TRegistryCenter;

using TColor = canvas::TColor;
using TRect = canvas::TRect;
using TPoint = canvas::TPoint;
using TFont = canvas::Font;

// ---- settings ----------------------------------------------------------------------------------
// The program's settings store (the main window's); nullptr until the workspace installs one.
// The label model reads settings through its host (TLabelHost), whose default answers from
// this store: check-box settings as flags (any non-zero value is on).
TRegistryCenter* GetSettings();
// Installs the settings store (not owned; nullptr removes it); returns the previous one.
TRegistryCenter* SetSettings(TRegistryCenter* settings);

// ---- float comparison (tolerance 0.001, strict) -------------------------------------------
bool FloatLess(double a, double b);     // a - b < -0.001
bool FloatEqual(double a, double b);    // |a - b| < 0.001
bool FloatGreater(double a, double b);  // a - b > 0.001

// ---- units -----------------------------------------------------------------------------------
// The design resolution: stored bounds are pixels at 96 per inch, whatever the monitor. The
// canvas layer below the core sizes fonts at the same resolution; this is its one value.
constexpr int ScreenPPI = canvas::kDesignPixelsPerInch;
static_assert(ScreenPPI == 96);

// DPI x inches rounded half to even; dpi 0 means the design resolution.
int InchesToPixels(int dpi, double inches);
// pixels / DPI; dpi 0 means the design resolution.
double PixelsToInches(int pixels, int dpi = 0);

// Display units, the codes of the setting "MeasUnit" (also the length units of print layouts).
enum TMeasUnit : int { muInches = 0, muCentimetres = 1, muMillimetres = 2 };
// One inch in each unit, by code.
inline constexpr std::array<double, 3> kMeasUnitFactors{1.0, 2.54, 25.4};
// One inch in the unit of a code; any other code counts as inches (1).
constexpr double MeasUnitFactor(int unit) {
  return unit >= 0 && unit < static_cast<int>(kMeasUnitFactors.size())
             ? kMeasUnitFactors[static_cast<size_t>(unit)]
             : 1.0;
}

int CurrentMeasUnit();
// value x 2.54 for centimetres, x 25.4 for millimetres, unchanged for any other unit;
// unit -1 means the current setting.
double InchesToMeasUnit(double value, int unit = -1);
double MeasUnitToInches(double value, int unit = -1);
// The suffix shown behind values of the current unit: the inch mark, " cm", " mm" or empty.
QString MeasUnitSuffix();
QString MeasUnitSuffixOf(int unit);
// Pixels to the current display unit: pixels / zoom / 96 x 100 x the unit's factor, design
// pixels at the zoom of 100 and a view's canvas pixels at the view's zoom (a zoom below 1
// counts as 100). A unit outside 0..2 gives the pixels unchanged.
double PixelsToMeasUnit(int pixels, int zoom = 100);
// A zoom is a number: a flag in its place is a mistake the compiler finds.
double PixelsToMeasUnit(int pixels, bool) = delete;

// ---- colours ---------------------------------------------------------------------------------
// 0x00RRGGBB of a colour (system colours resolved), as the imaging transforms take colours.
uint32_t ColorToRGBValue(TColor color);
// The colour of an 0x00RRGGBB value (no system colour resolution).
TColor RGBValueToColor(uint32_t value);

// ---- font records ----------------------------------------------------------------------------
// The 68-byte font description stored raw in designs and settings (little-endian):
// 0 name length, 1..50 name (ANSI), 51 pad, 52 size (int32 points), 56 charset, 57..59 pad,
// 60 colour (TColor), 64 style bits, 65..67 pad.
struct TFontRecord {
  static constexpr int kSize = 68;
  static constexpr int kMaxNameLength = 50;

  QByteArray Name;  // ANSI bytes in the code page of Charset, at most 50
  int32_t Size = 0;
  uint8_t Charset = 0;
  TColor Color = 0;
  uint8_t Style = 0;  // canvas::FontStyleBits; other bits are dropped

  friend bool operator==(const TFontRecord&, const TFontRecord&) = default;

  // The 68 stored bytes; bytes behind the name and the padding are 0.
  QByteArray ToBytes() const;
  // Reads the 68 bytes at data. A length byte above 50 is taken as 50 (the record's name field
  // holds no more). Fewer than 68 bytes give false and leave *out unchanged.
  static bool FromBytes(const char* data, int size, TFontRecord* out);
  static bool FromBytes(const QByteArray& bytes, TFontRecord* out) {
    return FromBytes(bytes.constData(), static_cast<int>(bytes.size()), out);
  }
};

// The font as a record: the name in the font's character set, cut to 50 bytes.
void FontToRecord(const TFont& font, TFontRecord& rec);
// The font of a record (the name decoded in the record's character set).
void RecordToFont(const TFontRecord& rec, TFont& font);

// ---- picture formats ------------------------------------------------------------------------
enum TImageFormat : uint8_t {
  ifBitmap = 0, ifJpeg = 1, ifMetafile = 2, ifIcon = 3, ifPcx = 4, ifPdf = 5, ifPng = 6,
  ifTga = 7, ifTiff = 8, ifGif = 9,
};
// The format of a file extension with its dot, compared in lower case; unknown ones give
// ifBitmap.
TImageFormat ExtToImageFormat(const QString& ext);
// The extensions (lower case, with the dot) of a format code; empty for unknown codes.
QStringList ImageFormatExtensions(uint8_t code);

// ---- folders -----------------------------------------------------------------------------------
// The per-user data folder ($XDG_DATA_HOME/Veltrane/), created when missing; trailing '/'.
QString GetUserDataFolder();
// Print layouts and templates: the user data folder's "Layouts/" and "Templates/", wherever the
// program runs from (the shipped ones are copied there at the first start).
QString GetLayoutsFolder();
QString GetTemplatesFolder();
// The user's documents folder, without a trailing '/'.
QString GetMyDocumentsFolder();
// The temporary folder, with a trailing '/'.
QString GetTempFolder();
// The program folder (installed resources, or the source tree's resources/), trailing '/'.
QString GetExeFolder();
// Moves the files of sourceFolder matching mask ("*.*" means every file) into destFolder,
// replacing files of the same name; a file whose copy fails stays where it was. Nothing
// happens when the two folder texts are equal. Returns the number of files moved.
int MoveFiles(const QString& sourceFolder, const QString& destFolder, const QString& mask);

// ---- web links --------------------------------------------------------------------------------
// The address with the tracking query: "?" (or "&" when it already holds "?"), then
// "a=vtnx&s=" + source + "&ed=free".
QString ComposeWebLink(const QString& url, const QString& source);
// Opens ComposeWebLink(url, source) with the desktop's browser. False when nothing started.
bool OpenWebLink(const QString& url, const QString& source);

// ---- help contexts ---------------------------------------------------------------------------
// Controls carry their help context number in this dynamic property.
inline constexpr const char* kHelpContextProperty = "HelpContext";
// The help context of the object, else of its nearest parent that has one (not 0); 0 when none.
// Given outermost, the search ends with it (a window's controls look no further than the window).
int HelpContextOf(const QObject* object, const QObject* outermost = nullptr);

// ---- business card -----------------------------------------------------------------------------
// The outline of the business card with the canvas's pen and brush: a rounded rectangle with
// corner size radius, or (not rounded) the disc of the rectangle's width cut by its top and
// bottom edges.
void DrawBusinessCardShape(canvas::Canvas& canvas, const TRect& rect, bool rounded, int radius);
