/*
 * Converts the sizes and visibility of a label's eight parts between the design, named presets in
 * an INI-style text and the sizes placed on a print layout, and draws a preview of a part. TPreset
 * is the common form: the lengths of all its entries are in the one unit of its Units field, while
 * the label itself is read and written in inches. The tables below tie an entry to its side, its
 * tab, its layout kind and its size values, so they must agree on the order of entries. A file is
 * parsed against a current preset, which supplies whatever the text lacks.
 */
#include "workspace/dialogs/label_presets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/common/globals.h"
#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/label_sizes.h"
#include "core/document/placed_size.h"
#include "platform/base/delphi_math.h"
#include "platform/base/file_io.h"
#include "platform/canvas/canvas.h"
#include "printing/label_layout.h"
#include "printing/print_layout.h"

namespace labelprops {

namespace {

// The label's size value behind each length of each entry (-1: none).
constexpr int kNoSize = -1;
// One row for each entry, in the same order as kSideOfEntry. The inside repeats the front's two
// values, so reading gives it the front's size; ApplyPresetToLabel skips that row when writing.
constexpr std::array<std::array<int, 4>, kEntryCount> kEntrySizes{{
    {svFrontWidth, svFrontHeight, kNoSize, kNoSize},
    {svFrontWidth, svFrontHeight, kNoSize, kNoSize},
    {svBackWidth, svBackHeight, svBackSpineWidth, kNoSize},
    {svDVDWidth, svDVDHeight, svDVDSpineWidth, kNoSize},
    {svBookletWidth, svBookletHeight, kNoSize, kNoSize},
    {svDiscDiameter, svDiscHoleDiameter, kNoSize, kNoSize},
    {svCardWidth, svCardHeight, svCardHoleDiameter, svCardCornerDiameter},
    {svSleeveWidth, svSleeveHeight, kNoSize, kNoSize},
}};

// The side index of each entry.
constexpr std::array<int, kEntryCount> kSideOfEntry{siFront, siInside, siBack, siDVDBox,
                                                    siBooklet, siDisc, siBusinessCard, siSleeve};

// Finds the description of a size value, which carries its permitted range; null when the index is
// not in the table, so callers must test the result.
const TLabelSizeValue* SizeValueOf(int index) {
  for (const TLabelSizeValue& v : kLabelSizeValues)
    if (v.Index == index) return &v;
  return nullptr;
}

// Units are 0 for inches, 1 for centimetres and 2 for millimetres. Anything else counts as inches,
// which keeps the table lookup in UnitFactor within bounds.
int ValidUnit(int unit) { return unit >= 0 && unit <= 2 ? unit : 0; }

// ---- profile text ----

// Sections and keys compared without regard to letter case; the first of a repeated key wins.
class TProfile {
 public:
  // Flattens the text into one hash keyed by section and key, both in lower case, with a line
  // break between them. Lines are split at that character, so it cannot occur in either name and
  // two different pairs cannot collide. "Units=2" under "[Preset0]" is stored as "preset0", break,
  // "units". Trimming also removes the carriage return of Windows line ends.
  explicit TProfile(const QByteArray& text) {
    QString section;
    const QString all = QString::fromUtf8(text);
    for (QStringView raw : QStringView(all).split(u'\n')) {
      const QStringView line = raw.trimmed();
      if (line.isEmpty() || line.startsWith(u';')) continue;
      if (line.startsWith(u'[')) {
        const qsizetype end = line.indexOf(u']');
        // A heading without its closing bracket still opens a section, named by the rest of the
        // line.
        section = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed().toString().toLower();
        continue;
      }
      const qsizetype eq = line.indexOf(u'=');
      // Skips lines without "=" and lines with nothing before it. The split is at the first "=",
      // so a preset name may contain further ones.
      if (eq <= 0) continue;
      const QString key = section + u'\n' + line.left(eq).trimmed().toString().toLower();
      if (!values_.contains(key)) values_.insert(key, line.mid(eq + 1).trimmed().toString());
    }
  }
  bool Has(const QString& section, const QString& key) const { return values_.contains(Key(section, key)); }
  QString String(const QString& section, const QString& key, const QString& fallback) const {
    return values_.value(Key(section, key), fallback);
  }
  // A missing key yields an empty string, which does not parse, so absent and malformed numbers
  // both end in the fallback.
  qint64 Int(const QString& section, const QString& key, qint64 fallback) const {
    bool ok = false;
    const qint64 v = values_.value(Key(section, key)).toLongLong(&ok);
    return ok ? v : fallback;
  }
  // After the replacement a number with a group separator, such as "1,016.5", has two points and
  // does not parse, so it gives the fallback rather than a wrong length. Infinite values are
  // turned away as well.
  double Number(const QString& section, const QString& key, double fallback) const {
    if (!Has(section, key)) return fallback;
    QString text = values_.value(Key(section, key));
    // Written under any locale: "," and "." both mark the decimals.
    text.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(v) ? v : fallback;
  }

 private:
  static QString Key(const QString& section, const QString& key) {
    return section.toLower() + u'\n' + key.toLower();
  }
  QHash<QString, QString> values_;
};

}  // namespace

// Tabs are ordered differently from entries: the sleeve, entry 7, sits on tab 3 and moves the DVD
// box and those after it one place on. A tab outside 0..7 gives -1, which callers must not use as
// an index.
int EntryOfTab(int tab) {
  static constexpr std::array<int, kEntryCount> map{0, 1, 2, 7, 3, 4, 5, 6};
  return tab >= 0 && tab < kEntryCount ? map[static_cast<size_t>(tab)] : -1;
}

// Goes from the side index of the design to the tab. Side 3 gives tab 6, and EntryOfTab turns that
// into entry 5, the disc. An unknown side falls back to the first tab, so there is a valid tab for
// any input.
int TabOfSide(int side) {
  static constexpr std::array<int, kEntryCount> map{0, 1, 2, 6, 4, 5, 7, 3};
  return side >= 0 && side < kEntryCount ? map[static_cast<size_t>(side)] : 0;
}

// Kinds count from 1, hence the shift: kind 4 reads the fourth place and gives entry 5, the disc.
// Kind 0 or 9 gives -1.
int EntryOfKind(int kind) {
  static constexpr std::array<int, kEntryCount> map{0, 1, 2, 5, 3, 4, 6, 7};
  return kind >= 1 && kind <= kEntryCount ? map[static_cast<size_t>(kind - 1)] : -1;
}

// The row is the unit converted from, the column the unit converted to; multiply a length by the
// result. From millimetres to inches, 25.4 times 0.03937 gives 1. Equal units give exactly 1, so
// such a conversion leaves lengths unchanged.
double UnitFactor(int from, int to) {
  static constexpr double table[3][3] = {
      {1, 2.54, 25.4},
      {0.3937007874015748, 1, 10},
      {0.03937007874015748, 0.1, 1},
  };
  return table[ValidUnit(from)][ValidUnit(to)];
}

// The factor must be taken before Units is overwritten, since it depends on the old unit. Val1 is
// no length and is not scaled. A preset of 12 centimetres converted to millimetres holds 120.
void ConvertPreset(TPreset& preset, int unit) {
  const double f = UnitFactor(preset.Units, unit);
  for (TPresetEntry& e : preset.Entries)
    for (double& d : e.Dim) d *= f;
  preset.Units = ValidUnit(unit);
}

// Copies the label's lengths as they are, in inches, without conversion. A side the label does not
// have becomes an invisible entry, and lengths without a size value keep the preset's initial
// value.
TPreset PresetFromLabel(const TCDLabel& label) {
  TPreset p;
  for (int e = 0; e < kEntryCount; ++e) {
    TPresetEntry& entry = p.Entries[static_cast<size_t>(e)];
    const TCDSide* side = label.GetSide(kSideOfEntry[static_cast<size_t>(e)]);
    entry.Visible = side != nullptr && side->FVisible;
    for (size_t d = 0; d < 4; ++d)
      if (const int size = kEntrySizes[static_cast<size_t>(e)][d]; size != kNoSize)
        entry.Dim[d] = label.SizeValue(size);
  }
  p.Entries[enBusinessCard].Val1 = label.FBusinessCard->CardShape();
  return p;
}

// Each length is checked on its own: one outside its permitted range leaves the label's old value
// in place while the others still apply. The inside must be skipped, because its row names the
// front's size values and, coming second, would overwrite what the front entry has just set.
// UpdateSideSizes runs last, once all values are in.
void ApplyPresetToLabel(const TPreset& preset, TCDLabel& label) {
  const int unit = ValidUnit(preset.Units);
  for (int e = 0; e < kEntryCount; ++e) {
    const TPresetEntry& entry = preset.Entries[static_cast<size_t>(e)];
    if (TCDSide* side = label.GetSide(kSideOfEntry[static_cast<size_t>(e)])) side->SetVisible(entry.Visible);
    if (e == enInside) continue;  // the inside has the front's size
    for (size_t d = 0; d < 4; ++d) {
      const int size = kEntrySizes[static_cast<size_t>(e)][d];
      if (size == kNoSize) continue;
      const double inches = entry.Dim[d] * UnitFactor(unit, 0);
      const TLabelSizeValue* value = SizeValueOf(size);
      if (value != nullptr && value->Allows(inches)) label.SetSizeValue(size, inches);
    }
  }
  label.FBusinessCard->SetCardShape(preset.Entries[enBusinessCard].Val1);
  label.UpdateSideSizes();
}

// Being placed is enough to make a part visible, so that is set before the size is looked at; an
// item with a zero width or height changes nothing else. If a kind occurs more than once, the last
// usable size wins. Spine, hole and corner lengths are not touched.
void TakePlacedSizes(TPreset& preset, const QVector<TPlacedSize>& placed) {
  for (const TPlacedSize& item : placed) {
    const int e = EntryOfKind(item.Kind);
    if (e < 0) continue;
    TPresetEntry& entry = preset.Entries[static_cast<size_t>(e)];
    entry.Visible = true;
    if (item.Width == 0.0 || item.Height == 0.0) continue;
    const double w = MeasUnitToInches(item.Width, ValidUnit(item.Unit));
    // The height is not constant because a sleeve's has to be reduced to one face. With a flap of
    // 0.5 inch, a sheet 10.5 inches high would give (10.5 - 0.5) / 2 = 5.
    double h = MeasUnitToInches(item.Height, ValidUnit(item.Unit));
    // A placed sleeve is the whole sheet: two faces and the glue flap.
    if (e == enSleeve) h = (h - kSleeveFlapInches) / 2.0;
    // Both lengths are checked in inches before either is written, so an entry does not end up
    // with the new width and the old height.
    if (!IsValidSideInches(w) || !IsValidSideInches(h)) continue;
    const double f = UnitFactor(0, preset.Units);
    entry.Dim[0] = w * f;
    entry.Dim[1] = h * f;
  }
}

// Reduces the layout's items to plain sizes and leaves the rules to TakePlacedSizes, so both ways
// of passing sizes behave alike.
void TakeLayoutSizes(TPreset& preset, const TPrintLayout& layout) {
  QVector<TPlacedSize> placed;
  for (const auto& item : layout.FPlacedItems) placed << PlacedSizeOf(*item);
  TakePlacedSizes(preset, placed);
}

// Reads text in the user's locale. Group separators are refused because they are easily meant as
// decimals: in an English locale "1,016" fails instead of becoming 1016. On failure value is left
// as it was. The range is not checked here; ClampFieldLength does that.
bool ParseLength(const QString& text, double* value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = locale.toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

QString FormatLength(double value) {
  // No group separators: "1016.000" reads back where "1,016.000" would not.
  QLocale locale;
  // Three decimals are shown, so reading the text back can lose precision: 4.724409 becomes 4.724.
  // A caller that needs the exact length must keep the number, not the text.
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 3);
}

// The limits are defined in inches and scaled to the field's unit, so the same physical range
// holds in each unit.
double ClampFieldLength(double value, int unit) {
  const double f = UnitFactor(0, unit);
  return std::clamp(value, kMinFieldInches * f, kMaxFieldInches * f);
}

// ---- presets file ----

TPresetArray ParsePresets(const QByteArray& text, const TPreset& current) {
  // The current preset must be in inches, because its lengths are scaled from inches to each
  // preset's own unit when they serve as fallback.
  const TProfile ini(text);
  // The count comes from the file and is bounded before it sizes the array. Sections beyond it are
  // ignored, and a counted section that is missing still yields an entry, named "Preset" and
  // holding the current values.
  const qint64 count = std::clamp<qint64>(ini.Int(QStringLiteral("General"), QStringLiteral("NrOfPresets"), 0), 0,
                                          kMaxPresets);
  TPresetArray presets(static_cast<size_t>(count));
  for (qint64 i = 0; i < count; ++i) {
    TPreset& p = presets[static_cast<size_t>(i)];
    const QString section = QStringLiteral("Preset%1").arg(i);
    p.Name = ini.String(section, QStringLiteral("Name"), QStringLiteral("Preset"));
    const qint64 units = ini.Int(section, QStringLiteral("Units"), 0);
    // Compared as a 64-bit number before narrowing: 4294967298 cut down to 32 bits would otherwise
    // pass as unit 2.
    p.Units = units >= 0 && units <= 2 ? static_cast<int>(units) : 0;
    // Lengths are kept within what any part may measure.
    const double limit = kMaxSideInches * UnitFactor(0, p.Units);
    for (int k = 0; k < kEntryCount; ++k) {
      const TPresetEntry& def = current.Entries[static_cast<size_t>(k)];
      TPresetEntry& e = p.Entries[static_cast<size_t>(k)];
      e.Visible = ini.Int(section, QStringLiteral("Visible%1").arg(k), def.Visible ? 1 : 0) != 0;
      for (int d = 0; d < 4; ++d) {
        const double fallback = def.Dim[static_cast<size_t>(d)] * UnitFactor(0, p.Units);
        // The key joins the length's number, counted from 1, and the entry's number, counted from
        // 0: "Dim25" is the second length of entry 5, the hole of the disc. FormatPresets builds
        // its keys the same way, and both must change together.
        const double v = ini.Number(section, QStringLiteral("Dim%1%2").arg(d + 1).arg(k), fallback);
        e.Dim[static_cast<size_t>(d)] = std::clamp(v, 0.0, limit);
      }
      e.Val1 = static_cast<int>(std::clamp<qint64>(ini.Int(section, QStringLiteral("Val1%1").arg(k), def.Val1),
                                                   INT32_MIN, INT32_MAX));
    }
  }
  return presets;
}

// Writes the keys that ParsePresets reads, with sections numbered from 0 without gaps, since the
// reader goes by count and number.
QByteArray FormatPresets(const TPresetArray& presets) {
  QString out;
  out += QStringLiteral("[General]\nNrOfPresets=%1\n").arg(presets.size());
  // Lengths are written in the user's locale with the group separators taken out, which is needed
  // for reading them back. With German settings 1016.5 becomes "1.016,5", is stored as "1016,5"
  // and is read as 1016.5.
  const QLocale locale;
  for (size_t i = 0; i < presets.size(); ++i) {
    const TPreset& p = presets[i];
    out += QStringLiteral("\n[Preset%1]\n").arg(i);
    // One line per key: a name is kept to its first line.
    QString name = p.Name;
    // A line break left in the name would make its remainder a line of its own, which the parser
    // could take for another key or section.
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    out += QStringLiteral("Name=%1\nUnits=%2\n").arg(name).arg(p.Units);
    for (int k = 0; k < kEntryCount; ++k) {
      const TPresetEntry& e = p.Entries[static_cast<size_t>(k)];
      out += QStringLiteral("Visible%1=%2\n").arg(k).arg(e.Visible ? 1 : 0);
      for (int d = 0; d < 4; ++d)
        out += QStringLiteral("Dim%1%2=%3\n").arg(d + 1).arg(k).arg(
            locale.toString(e.Dim[static_cast<size_t>(d)], 'g', 15).remove(locale.groupSeparator()));
      out += QStringLiteral("Val1%1=%2\n").arg(k).arg(e.Val1);
    }
  }
  return out.toUtf8();
}

QString UserPresetsFile() { return GetUserDataFolder() + QStringLiteral("Presets.ini"); }
QString SeedPresetsFile() { return GetExeFolder() + QStringLiteral("Presets.ini"); }

// An existing user file is left alone, whatever it holds. A missing or unreadable seed is passed
// over without a message: the user file then stays absent, which LoadPresetsFile treats as an
// empty list.
void SeedPresets(const QString& userFile, const QString& seedFile) {
  if (QFileInfo::exists(userFile)) return;
  QDir().mkpath(QFileInfo(userFile).absolutePath());
  QByteArray bytes;
  if (qfile::ReadRegularFile(seedFile, kMaxPresetsFileBytes, &bytes) != qfile::ReadStatus::Ok) return;
  qfile::WriteFileAtomically(userFile, bytes);
}

bool LoadPresetsFile(const QString& fileName, const TPreset& current, TPresetArray* presets,
                     QString* error) {
  // Emptied first, so that the caller has no presets from an earlier read after a failure. A
  // missing file counts as success with no presets, while one that exists but cannot be read
  // returns false; callers can thus avoid overwriting presets they have not seen.
  presets->clear();
  QByteArray bytes;
  QString reason;
  switch (qfile::ReadRegularFile(fileName, kMaxPresetsFileBytes, &bytes, &reason)) {
    case qfile::ReadStatus::Ok: break;
    case qfile::ReadStatus::Missing: return true;
    default:
      if (error) *error = reason;
      return false;
  }
  *presets = ParsePresets(bytes, current);
  return true;
}

// Creates the folder first, as a first save may come before it exists, and then replaces the file
// as a whole.
bool SavePresetsFile(const QString& fileName, const TPresetArray& presets, QString* error) {
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  return qfile::WriteFileAtomically(fileName, FormatPresets(presets), error);
}

// ---- preview ----

namespace {

// Turns a length into pixels. Clamping before the conversion keeps huge values within the range of
// int, and halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int Px(double v) {
  if (!std::isfinite(v)) return 0;
  return qmath::RoundHalfEven(std::clamp(v, -1.0e6, 1.0e6));
}

// Calls draw twice: filled black three pixels to the right and down, then white in place, so the
// white shape must come second to cover the shadow. It leaves a solid black pen and a white brush,
// on which the later steps of DrawPreview build.
void ShadowThenWhite(canvas::Canvas& c, const std::function<void(int dx)>& draw) {
  c.pen.Color = canvas::clBlack;
  c.pen.Style = canvas::PenStyle::Solid;
  c.brush.Style = canvas::BrushStyle::Solid;
  c.brush.Color = canvas::clBlack;
  draw(3);
  c.brush.Color = canvas::clWhite;
  draw(0);
}

}  // namespace

// The scale s is in pixels per unit of the preset, so the picture is the same in whatever unit the
// lengths are. The background is filled before the checks; an unknown entry or unusable lengths
// therefore give a plain grey picture, not an old one. The comparisons are written as negations so
// that NaN fails them too.
void DrawPreview(QImage& picture, const TPreset& preset, int entry, int margin) {
  if (picture.isNull()) return;
  constexpr canvas::TColor kGrey = 0x808080;
  picture.fill(QColor(0x80, 0x80, 0x80));
  if (entry < 0 || entry >= kEntryCount) return;
  const TPresetEntry& e = preset.Entries[static_cast<size_t>(entry)];
  const double d1 = e.Dim[0], d2 = e.Dim[1], d3 = e.Dim[2], d4 = e.Dim[3];
  // Every shape needs a positive first length; all but the disc a positive second one.
  if (!(d1 > 0) || (entry != enDisc && !(d2 > 0))) return;
  const int W = picture.width(), H = picture.height();
  canvas::Canvas c(&picture);

  if (entry == enDisc) {
    // The disc keeps the margin on both sides. In a picture of 200 by 150 with margin 6, a disc of
    // 120 has the scale 138 / 120 = 1.15 and is drawn 138 wide at 31, 6; a hole of 15 becomes 17
    // pixels.
    const double s = (std::min(W, H) - 2 * margin) / d1;
    if (!(s > 0)) return;
    const int d = Px(s * d1);
    const int l = (W - d) / 2, t = (H - d) / 2;
    ShadowThenWhite(c, [&](int dx) { c.Ellipse(l + dx, t + dx, l + d + dx, t + d + dx); });
    if (d2 > 0) {
      const int h = Px(s * std::min(d2, d1));
      const int hl = (W - h) / 2, ht = (H - h) / 2;
      c.brush.Color = kGrey;
      c.Ellipse(hl, ht, hl + h, ht + h);
    }
    return;
  }

  if (entry == enSleeve) {
    // The flap is a constant in inches and has to be brought to the preset's unit before it is
    // added to a height. The face moves down by half the flap so that both together are centred:
    // with H 200, a face of 160 and a flap of 20, the flap runs from 10 to 30 and the face from 30
    // to 190.
    const double f = kSleeveFlapInches * UnitFactor(0, preset.Units);
    const double s = std::min((W - margin) / d1, (H - margin) / (d2 + f));
    if (!(s > 0)) return;
    const int w = Px(s * d1), h = Px(s * d2), flap = Px(s * f);
    const int l = (W - w) / 2, t = (H - h) / 2 + Px(s * f / 2);
    ShadowThenWhite(c, [&](int dx) { c.Rectangle(l + dx, t + dx, l + w + dx, t + h + dx); });
    const int inset = Px(s * f / 2);
    c.brush.Color = canvas::clWhite;
    c.Polygon({TPoint{l, t}, TPoint{l + inset, t - flap}, TPoint{l + w - inset, t - flap}, TPoint{l + w, t}});
    return;
  }

  // The tighter direction decides the scale. With a picture of 200 by 150 and margin 6, a part of
  // 97 by 90 could be scaled by 2 across but 1.6 down, so it is drawn 155 by 144.
  const double s = std::min((W - margin) / d1, (H - margin) / d2);
  if (!(s > 0)) return;
  const int w = Px(s * d1), h = Px(s * d2);
  const int l = (W - w) / 2, t = (H - h) / 2;

  if (entry == enBusinessCard) {
    const bool rounded = e.Val1 != 0;
    const int radius = std::max(0, Px(s * d4));
    ShadowThenWhite(c, [&](int dx) {
      DrawBusinessCardShape(c, TRect{l + dx, t + dx, l + w + dx, t + h + dx}, rounded, radius);
    });
    if (d3 > 0) {
      // The hole is held to the shorter side of the card, so that a wrong length cannot paint over
      // the whole background.
      const int hole = Px(s * std::min(d3, std::min(d1, d2)));
      const int hl = (W - hole) / 2, ht = (H - hole) / 2;
      c.brush.Color = kGrey;
      c.Ellipse(hl, ht, hl + hole, ht + hole);
    }
    return;
  }

  ShadowThenWhite(c, [&](int dx) { c.Rectangle(l + dx, t + dx, l + w + dx, t + h + dx); });
  if ((entry == enBack || entry == enDVDBox) && d3 > 0) {
    // The pen changes after the outline is drawn, so only the folds are dotted. The back folds
    // near both edges, the DVD box around a spine in the middle: with a width of 150 and a spine
    // of 10, the lines lie at 10 and 140 or at 70 and 80 from the left.
    c.pen.Style = canvas::PenStyle::Dot;
    const int spine = Px(s * std::min(d3, d1));
    int x1, x2;
    if (entry == enBack) {
      x1 = l + spine;
      x2 = l + w - spine;
    } else {
      x1 = l + (w - spine) / 2;
      x2 = x1 + spine;
    }
    c.MoveTo(x1, t);
    c.LineTo(x1, t + h);
    c.MoveTo(x2, t);
    c.LineTo(x2, t + h);
  }
}

// Draws from the default sizes, independent of any label, through the same DrawPreview as the
// dialog. The card gets shape 1 and so appears with rounded corners.
QImage PartPicture(int entry, const QSize& size) {
  namespace d = label_defaults;
  TPreset sizes;
  const std::array<std::array<double, 4>, kEntryCount> dims{{
      {d::FrontWidth, d::FrontHeight, 0, 0},
      {d::FrontWidth, d::FrontHeight, 0, 0},
      {d::BackWidth, d::BackHeight, d::BackSpineWidth, 0},
      {d::DVDWidth, d::DVDHeight, d::DVDSpineWidth, 0},
      {d::BookletWidth, d::BookletHeight, 0, 0},
      {d::DiscDiameter, d::DiscHoleDiameter, 0, 0},
      {d::CardWidth, d::CardHeight, d::CardHoleDiameter, d::CardCornerDiameter},
      {d::SleeveWidth, d::SleeveHeight, 0, 0},
  }};
  for (size_t e = 0; e < dims.size(); ++e) sizes.Entries[e].Dim = dims[e];
  sizes.Entries[enBusinessCard].Val1 = 1;
  // The inside, the front and the booklet have one size; the inside shows the folds of the
  // open case and the booklet its open pages with the fold between them.
  int drawn = entry;
  if (entry == enInside) {
    // Borrows the drawing of the back, whose two folds near the edges suit the inside; the front's
    // size replaces the back's and an eighth of the width serves as spine.
    drawn = enBack;
    sizes.Entries[enBack].Dim = {d::FrontWidth, d::FrontHeight, d::FrontWidth / 8, 0};
  } else if (entry == enBooklet) {
    drawn = enDVDBox;
    // Two pages side by side are drawn as a DVD box. The tiny spine is above zero, so the folds
    // are drawn, but it rounds to 0 pixels and both lines fall on the same place in the middle.
    sizes.Entries[enDVDBox].Dim = {2 * d::BookletWidth, d::BookletHeight, 1e-6, 0};
  }
  // Drawn at three times the size and scaled down, so that the shadow and the thin lines
  // stay in proportion.
  QImage big(size * 3, QImage::Format_RGB32);
  // After scaling down by three, the shadow of 3 pixels measures 1 and the margin of 6 measures 2.
  DrawPreview(big, sizes, drawn, 6);
  return big.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace labelprops
