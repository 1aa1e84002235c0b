/*
 * Provides shared helpers for units, colours, font records, picture formats, folders, links, help
 * contexts, the card shape and the settings pointer. Lengths are kept in inches and pass through
 * ScreenPPI or a unit factor on their way to pixels or to the user's unit. A font goes through
 * FontToRecord and ToBytes to its stored form and returns through FromBytes and RecordToFont. The
 * state held here is the settings pointer; the current unit is asked from the label host when
 * needed.
 */
#include "core/common/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>
#include <cmath>
#include <cstring>

#include "core/document/label_host.h"
#include "platform/base/delphi_math.h"
#include "platform/codepage/codepage.h"
#include "platform/shell/folders.h"

// ---- float comparison ----------------------------------------------------------------------

bool FloatLess(double a, double b) { return a - b < -0.001; }
// Values closer than 0.001 count as equal, so 1.0005 equals 1. Equality does not carry over: 0
// equals 0.0007 and 0.0007 equals 0.0014, yet 0 is less than 0.0014.
bool FloatEqual(double a, double b) { return std::fabs(a - b) < 0.001; }
bool FloatGreater(double a, double b) { return FloatLess(b, a); }

// ---- units -----------------------------------------------------------------------------------

int InchesToPixels(int dpi, double inches) {
  // A dpi of 0 stands for the screen resolution, here and in PixelsToInches.
  if (dpi == 0) dpi = ScreenPPI;
  // Halves go to the even neighbour: at 300 dpi, 0.125 in is 37.5 and gives 38, while 0.375 in is
  // 112.5 and gives 112.
  return qmath::RoundHalfEven(dpi * inches);
}

double PixelsToInches(int pixels, int dpi) {
  if (dpi == 0) dpi = ScreenPPI;
  // The cast avoids an integer division: 150 pixels at 300 dpi are 0.5, not 0.
  return static_cast<double>(pixels) / dpi;
}

// Read from the settings on each call, so a changed unit takes effect at once.
int CurrentMeasUnit() { return settings::Get<settings::MeasUnit>(LabelHost()); }

double InchesToMeasUnit(double value, int unit) {
  // A unit of -1 asks for the current one.
  if (unit == -1) unit = CurrentMeasUnit();
  return value * MeasUnitFactor(unit);
}

double MeasUnitToInches(double value, int unit) {
  if (unit == -1) unit = CurrentMeasUnit();
  return value / MeasUnitFactor(unit);
}

QString MeasUnitSuffixOf(int unit) {
  switch (unit) {
    case muInches: return QStringLiteral("\"");
    case muCentimetres: return QStringLiteral(" cm");
    case muMillimetres: return QStringLiteral(" mm");
    default: return QString();
  }
}

QString MeasUnitSuffix() { return MeasUnitSuffixOf(CurrentMeasUnit()); }

double PixelsToMeasUnit(int pixels, int zoom) {
  const int unit = CurrentMeasUnit();
  // For any other unit the pixel count comes back as it is, and the zoom is ignored.
  if (unit < muInches || unit > muMillimetres) return pixels;
  // Guards the division below against a zoom of 0.
  if (zoom < 1) zoom = 100;
  // Undoes the zoom and then converts: twice ScreenPPI pixels at zoom 200 are one inch, times the
  // unit's factor.
  return static_cast<double>(pixels) / zoom / ScreenPPI * 100.0 * MeasUnitFactor(unit);
}

// ---- colours ---------------------------------------------------------------------------------

uint32_t ColorToRGBValue(TColor color) {
  const TColor c = canvas::ColorToRGB(color);
  return (static_cast<uint32_t>(canvas::RedOf(c)) << 16) | (canvas::GreenOf(c) << 8) |
         canvas::BlueOf(c);
}

TColor RGBValueToColor(uint32_t value) {
  // Swaps red and blue, so 0x112233 becomes 0x332211. The top byte is kept here, while
  // ColorToRGBValue drops it.
  return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16) | (value & 0xFF000000u);
}

// ---- font records ----------------------------------------------------------------------------

namespace {

// Written byte by byte, lowest first, so the result depends neither on the machine's byte order
// nor on the alignment of p.
void PutInt32(char* p, uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
  p[2] = static_cast<char>((v >> 16) & 0xFF);
  p[3] = static_cast<char>((v >> 24) & 0xFF);
}

uint32_t GetInt32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // Unsigned bytes prevent sign extension, and the cast keeps the top byte from being shifted into
  // the sign bit of an int.
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

constexpr uint8_t kStyleMask = canvas::fsBold | canvas::fsItalic | canvas::fsUnderline |
                               canvas::fsStrikeOut;

}  // namespace

QByteArray TFontRecord::ToBytes() const {
  // Zero filling gives the unused name bytes and the gaps between fields a fixed value, so equal
  // fonts give equal bytes.
  QByteArray out(kSize, '\0');
  char* p = out.data();
  const int n = static_cast<int>(std::min<qsizetype>(Name.size(), kMaxNameLength));
  // A length byte followed by the letters, with no terminator: "Arial" stores 5 and then its five
  // letters.
  p[0] = static_cast<char>(n);
  std::memcpy(p + 1, Name.constData(), n);
  PutInt32(p + 52, static_cast<uint32_t>(Size));
  p[56] = static_cast<char>(Charset);
  PutInt32(p + 60, Color);
  p[64] = static_cast<char>(Style & kStyleMask);
  return out;
}

bool TFontRecord::FromBytes(const char* data, int size, TFontRecord* out) {
  // Longer data is accepted and the excess ignored. On failure out is left untouched.
  if (data == nullptr || size < kSize || out == nullptr) return false;
  TFontRecord r;
  // The stored length is capped, since a damaged byte such as 255 would otherwise read past the
  // name. It is taken as unsigned so that lengths above 127 do not turn negative.
  const int n = std::min<int>(static_cast<unsigned char>(data[0]), kMaxNameLength);
  r.Name = QByteArray(data + 1, n);
  r.Size = static_cast<int32_t>(GetInt32(data + 52));
  r.Charset = static_cast<uint8_t>(data[56]);
  r.Color = GetInt32(data + 60);
  r.Style = static_cast<uint8_t>(data[64]) & kStyleMask;
  *out = r;
  return true;
}

void FontToRecord(const TFont& font, TFontRecord& rec) {
  const int cp = codepage::CodePageOfCharset(font.Charset);
  QByteArray name = codepage::Encode(font.Name, cp);
  // The limit applies to encoded bytes, not to characters.
  name.truncate(TFontRecord::kMaxNameLength);
  rec.Name = name;
  rec.Size = font.Size;
  rec.Charset = font.Charset;
  rec.Color = font.Color;
  rec.Style = font.Style & kStyleMask;
}

void RecordToFont(const TFontRecord& rec, TFont& font) {
  // The name bytes have a meaning only in the code page of the record's own charset, the one
  // FontToRecord encoded them with.
  font.Name = codepage::Decode(rec.Name, codepage::CodePageOfCharset(rec.Charset));
  font.Size = rec.Size;
  font.Charset = rec.Charset;
  font.Color = rec.Color;
  font.Style = rec.Style & kStyleMask;
}

// ---- picture formats ------------------------------------------------------------------------

namespace {

struct FormatExtensions {
  TImageFormat format;
  const char* extensions[3];
};

// Serves lookups in both directions. Unused slots are nullptr and must be skipped; a fourth
// extension needs a larger array.
constexpr FormatExtensions kFormatExtensions[] = {
    {ifBitmap, {".bmp", nullptr, nullptr}},
    {ifJpeg, {".jpg", ".jpeg", ".jpe"}},
    {ifMetafile, {".emf", ".wmf", nullptr}},
    {ifIcon, {".ico", nullptr, nullptr}},
    {ifPcx, {".pcx", ".pcc", nullptr}},
    {ifPdf, {".pdf", nullptr, nullptr}},
    {ifPng, {".png", nullptr, nullptr}},
    {ifTga, {".tga", ".vst", ".afi"}},
    {ifTiff, {".tif", ".tiff", nullptr}},
    {ifGif, {".gif", nullptr, nullptr}},
};

}  // namespace

TImageFormat ExtToImageFormat(const QString& ext) {
  // Case is ignored, but the leading dot is required: ".JPG" matches and "jpg" does not. Whatever
  // matches nothing is taken as a bitmap.
  const QString lower = ext.toLower();
  for (const FormatExtensions& f : kFormatExtensions)
    for (const char* e : f.extensions)
      if (e != nullptr && lower == QLatin1String(e)) return f.format;
  return ifBitmap;
}

QStringList ImageFormatExtensions(uint8_t code) {
  QStringList out;
  for (const FormatExtensions& f : kFormatExtensions)
    if (f.format == code)
      for (const char* e : f.extensions)
        if (e != nullptr) out << QString::fromLatin1(e);
  // Empty for a code that is not in the table.
  return out;
}

// ---- folders -----------------------------------------------------------------------------------

QString GetUserDataFolder() { return shell::UserDataFolder(); }

QString GetExeFolder() { return shell::ProgramFolder(); }

// Layouts and templates are the user's, wherever the program runs from (an installed program or
// a build tree): the shipped ones are copied there at the first start and the program folder is
// never written.
QString GetLayoutsFolder() { return GetUserDataFolder() + QStringLiteral("Layouts/"); }

// Joined without a separator, so the user data folder has to end in a slash.
QString GetTemplatesFolder() { return GetUserDataFolder() + QStringLiteral("Templates/"); }

QString GetMyDocumentsFolder() {
  QString f = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder. Trailing slashes are then cut, except for a lone root slash;
  // GetTempFolder does the opposite and ensures one.
  if (f.isEmpty()) f = QDir::homePath();
  while (f.size() > 1 && f.endsWith('/')) f.chop(1);
  return f;
}

QString GetTempFolder() {
  QString f = QDir::tempPath();
  if (!f.endsWith('/')) f += '/';
  return f;
}

int MoveFiles(const QString& sourceFolder, const QString& destFolder, const QString& mask) {
  // Within one folder, the removal of the source at the end would delete the file just put in
  // place.
  if (sourceFolder == destFolder) return 0;
  QDir().mkpath(destFolder);
  QDir source(sourceFolder);
  if (!source.exists()) return 0;
  QString pattern = mask;
  // To Qt "*.*" means names with a dot; here it stands for all files, as on Windows.
  if (pattern.isEmpty() || pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
  const QFileInfoList entries = source.entryInfoList(
      {pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  QString dest = destFolder;
  if (!dest.endsWith('/')) dest += '/';
  int moved = 0;
  for (const QFileInfo& info : entries) {
    if (info.isDir()) continue;
    const QString target = dest + info.fileName();
    // Copy to a temporary name beside the target first, so that a failed copy never costs
    // the file that was there.
    const QString partial = target + QStringLiteral(".moving");
    // QFile::copy does not overwrite, so a leftover from an interrupted run would block the copy.
    QFile::remove(partial);
    if (!QFile::copy(info.absoluteFilePath(), partial)) {
      QFile::remove(partial);
      continue;
    }
    // QFile::rename does not overwrite either, so the old target has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
      QFile::remove(partial);
      continue;
    }
    if (!QFile::rename(partial, target)) {
      QFile::remove(partial);
      continue;
    }
    // The source is removed only once its copy bears the final name. Each failure above skips to
    // the next file, leaves the source in place and does not count.
    QFile::remove(info.absoluteFilePath());
    ++moved;
  }
  return moved;
}

// ---- web links --------------------------------------------------------------------------------

QString ComposeWebLink(const QString& url, const QString& source) {
  QString out = url;
  // A link that already has a query is extended with "&"; otherwise "?" starts one.
  out += url.contains('?') ? QLatin1Char('&') : QLatin1Char('?');
  out += QStringLiteral("a=vtnx&s=") + source + QStringLiteral("&ed=free");
  return out;
}

bool OpenWebLink(const QString& url, const QString& source) {
  return shell::OpenUrl(ComposeWebLink(url, source));
}

// ---- help contexts ---------------------------------------------------------------------------

int HelpContextOf(const QObject* object, const QObject* outermost) {
  // Climbs from the object through its parents and stops after outermost, which is still asked. If
  // outermost is null or not an ancestor, the climb ends at the root.
  for (const QObject* o = object; o != nullptr; o = o == outermost ? nullptr : o->parent()) {
    const QVariant v = o->property(kHelpContextProperty);
    if (v.isValid()) {
      const int context = v.toInt();
      // A context of 0, or a value that is not a number, counts as unset, so the next parent is
      // asked.
      if (context != 0) return context;
    }
  }
  return 0;
}

// ---- business card -----------------------------------------------------------------------------

void DrawBusinessCardShape(canvas::Canvas& canvas, const TRect& rect, bool rounded, int radius) {
  if (rounded) {
    canvas.RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, radius, radius);
    return;
  }
  const int w = rect.Width();
  const int h = rect.Height();
  // Centres a disc of the card's width on the card's height. For a card 300 by 200 it starts 50
  // above the top edge and ends 50 below the bottom edge.
  const int top = rect.Top - ((w - h) / 2);
  const TRect disc{rect.Left, top, rect.Right, top + w};
  const canvas::Canvas::ClipState saved = canvas.SaveClip();
  // The disc's surface and its arcs, kept to the card's rectangle (edges included).
  canvas.SetClipRect({rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1});
  // Filled and outlined with the caller's pen and brush; the clip removes the parts above and
  // below the card.
  canvas.Ellipse(disc);
  // The two cut lines, kept to the disc.
  canvas.SetClipEllipse({disc.Left, disc.Top, disc.Right + 1, disc.Bottom + 1});
  canvas.MoveTo(rect.Left, rect.Top);
  canvas.LineTo(rect.Right, rect.Top);
  canvas.MoveTo(rect.Left, rect.Bottom);
  canvas.LineTo(rect.Right, rect.Bottom);
  // Both clips set above are undone here, so later drawing by the caller is not cut off.
  canvas.RestoreClip(saved);
}

// ---- settings ----------------------------------------------------------------------------------

namespace {
// Not owned: nothing here frees it, and it is null until SetSettings is called.
TRegistryCenter* g_settings = nullptr;
}  // namespace

TRegistryCenter* GetSettings() { return g_settings; }

TRegistryCenter* SetSettings(TRegistryCenter* settings) {
  TRegistryCenter* previous = g_settings;
  g_settings = settings;
  // Handing back the previous pointer lets a caller install settings for a while and then restore
  // the old ones.
  return previous;
}
