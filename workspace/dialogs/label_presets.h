#pragma once
// The values of the label properties dialog apart from its widgets: one set of sizes and
// visibility flags for the eight parts (a preset), the orders the dialog walks them in, unit
// conversion, the presets file and the preview picture.
//
// The presets file "Presets.ini" is a profile file: section "General" with "NrOfPresets", then
// one section "Preset<i>" per preset with Name, Units and for every entry k Visible<k>,
// Dim1<k>..Dim4<k>, Val1<k>. It comes from outside (a seed, a copy from another computer), so
// counts and units are checked and capped, and lengths read with "." or "," as decimal point.
#include <QImage>
#include <QString>
#include <QVector>
#include <array>
#include <vector>

class TCDLabel;
class TPrintLayout;
struct TPlacedSize;

namespace labelprops {

// Entries, in the order presets store them.
enum TEntry : int {
  enFront = 0, enInside = 1, enBack = 2, enDVDBox = 3, enBooklet = 4, enDisc = 5,
  enBusinessCard = 6, enSleeve = 7,
};
constexpr int kEntryCount = 8;

// Limits on what a presets file may hold; more is not read.
inline constexpr int kMaxPresets = 1000;
inline constexpr qint64 kMaxPresetsFileBytes = 4 * 1024 * 1024;
// The range a typed length is kept to when its field is left, in inches.
inline constexpr double kMinFieldInches = 0.1;
inline constexpr double kMaxFieldInches = 20.0;

struct TPresetEntry {
  bool Visible = false;
  std::array<double, 4> Dim{0, 0, 0, 0};  // lengths in the preset's unit
  int Val1 = 0;                           // business card: 0 disc-shaped, other rounded

  friend bool operator==(const TPresetEntry&, const TPresetEntry&) = default;
};

struct TPreset {
  QString Name;
  int Units = 0;  // 0 inches, 1 centimetres, 2 millimetres
  std::array<TPresetEntry, kEntryCount> Entries;

  friend bool operator==(const TPreset&, const TPreset&) = default;
};

using TPresetArray = std::vector<TPreset>;

// The entry a tab shows (tabs: Front, Inside, Back, Sleeve, DVD, Booklet, Disk, Business
// Card); -1 outside 0..7.
int EntryOfTab(int tab);
// The tab that shows a part of the design (side index); the front's tab outside 0..7.
int TabOfSide(int side);
// The entry of a print layout's label kind (side index + 1); -1 for an unknown kind.
int EntryOfKind(int kind);

// Factor from one unit to another (any code outside 0..2 counts as inches).
double UnitFactor(int from, int to);
// Every length of the preset converted into unit; its Units becomes unit.
void ConvertPreset(TPreset& preset, int unit);

// The label's visibility flags and sizes, in inches (Units 0, Name empty).
TPreset PresetFromLabel(const TCDLabel& label);
// Writes visibility and sizes into the label (lengths converted from the preset's unit), then
// recomputes the parts. A length the label may not hold (not finite, not above 0 for a size,
// negative for a hole, spine or corner, or larger than the largest part) keeps the label's
// value; the inside takes no sizes of its own.
void ApplyPresetToLabel(const TPreset& preset, TCDLabel& label);
// Takes the placed labels' sizes into the preset: each placed kind's entry becomes visible and,
// when the placed label has its own size, takes it (converted into the preset's unit). A
// placed sleeve's height is the whole sheet; the entry takes the height of one face. A size
// that is not a valid part size is left out.
void TakePlacedSizes(TPreset& preset, const QVector<TPlacedSize>& placed);
void TakeLayoutSizes(TPreset& preset, const TPrintLayout& layout);

// A length typed into a field, read in the locale of the user (its decimal separator); nothing
// when the text does not read as a finite number.
bool ParseLength(const QString& text, double* value);
// A length as the fields show it: fixed point with three decimals in the user's locale.
QString FormatLength(double value);
// Keeps a length to kMinFieldInches..kMaxFieldInches expressed in unit.
double ClampFieldLength(double value, int unit);

// ---- presets file ----

// Reads presets from the profile text. Defaults (a missing key, a length that does not read)
// come from current, whose lengths are in inches. A count above kMaxPresets reads kMaxPresets
// presets, a negative one none; a unit outside 0..2 reads as inches.
TPresetArray ParsePresets(const QByteArray& text, const TPreset& current);
// The profile text of the presets, lengths written with the user's decimal separator.
QByteArray FormatPresets(const TPresetArray& presets);

// The per-user presets file, and the program folder's seed.
QString UserPresetsFile();
QString SeedPresetsFile();
// Copies the seed to the per-user file when the latter does not exist yet (an existing file is
// never replaced; a missing seed leaves no file).
void SeedPresets(const QString& userFile, const QString& seedFile);
// Reads the presets file (none when it does not exist). False, with the reason in *error, when
// it exists but cannot be read (not a regular file, too large, a read error).
bool LoadPresetsFile(const QString& fileName, const TPreset& current, TPresetArray* presets,
                     QString* error);
// Replaces the presets file as a whole; the earlier file stays when the write fails.
bool SavePresetsFile(const QString& fileName, const TPresetArray& presets, QString* error);

// ---- preview ----

// Draws the entry of the preset (lengths in the preset's unit) into picture: grey ground, the
// part in white with a black shadow, margin pixels from the picture's edges (twice that for
// the disc). Nothing but the ground for a length that is not above 0 (where the part's shape
// needs it).
inline constexpr int kPreviewMargin = 20;
void DrawPreview(QImage& picture, const TPreset& preset, int entry, int margin = kPreviewMargin);
// The picture of a tab: the entry's part drawn at the sizes a new design has.
QImage PartPicture(int entry, const QSize& size);

}  // namespace labelprops
