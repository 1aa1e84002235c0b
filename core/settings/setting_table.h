#pragma once
// The program's settings, each declared once, in load and save order: its name, its type, its
// default and its folder (the sub-key under settings::kKey; "" for the key itself). Everything
// else is made from this table: the name constants (setting_names.h), the store's table
// (SetupProgramSettings) and the typed accessors (settings::Get and settings::Set over the
// store in registry_center.h, settings::Get over the model's host in label_host.h). So a
// setting's default is written here and nowhere else.
//
// Types:
//   Int     a whole number, stored as a DWORD
//   Flag    on or off, stored as a DWORD: a check box writes -1 for on, so any non-zero value
//           is on; the default is stored as 1 or 0
//   Bool    on or off, stored as a DWORD 0 or 1
//   Float   a number, stored as an 8-byte double
//   String  a text; an empty stored text reads as the default
#include <QString>
#include <QVariant>
#include <cstdint>
#include <span>
#include <type_traits>

namespace settings {

// Default host of the CDDB lookup (a public CDDB server).
inline constexpr char kDefaultCddbServer[] = "gnudb.gnudb.org";
// Default start page of the image browser's web tab (a public web image search).
inline constexpr char kDefaultNetHome[] = "https://www.bing.com/images";

// X(name, type, default, folder)
#define QUILLORA_SETTINGS(X)                                     \
  X(XPMenus, Flag, true, "")                                     \
  X(BackColor, Int, 0xE8D4C5, "")                                \
  X(DefaultZoom, Int, 100, "")                                   \
  X(MaxUndoLevel, Int, 30, "")                                   \
  X(ClearUndoAfterSave, Flag, true, "")                          \
  X(CDDrive, String, "", "")                                     \
  X(SpineDirLeft, Int, 1, "")                                    \
  X(SpineDirRight, Int, 0, "")                                   \
  X(SpineDirDVD, Int, 1, "")                                     \
  X(PrintCutLine, Int, 0, "Print")                               \
  X(PrintFoldLine, Int, 1, "Print")                              \
  X(PrintDiskLabel, Int, 0, "Print")                             \
  X(Units, Int, 0, "Print")                                      \
  X(Enabled, Flag, true, "CDDB")                                 \
  X(Server, String, kDefaultCddbServer, "CDDB")                  \
  X(TitleOnSpine, Flag, true, "CDDB")                            \
  X(Numerate, Flag, false, "CDDB")                               \
  X(UseProxy, Flag, false, "CDDB")                               \
  X(ProxyServer, String, "", "CDDB")                             \
  X(ProxyPort, Int, 8080, "CDDB")                                \
  X(ShowTipOfTheDay, Bool, false, "")                            \
  X(NextTipIndex, Int, 0, "")                                    \
  X(DefaultLargePictureAction, Int, 1, "")                       \
  X(ConfigWizard, Bool, false, "")                               \
  X(ShowSimplePrint, Bool, false, "")                            \
  X(LastPrintLayout, String, "", "")                             \
  X(MeasUnit, Int, 0, "Display")                                 \
  X(Style, String, "Vista", "Display")                           \
  X(XPStyle, Bool, true, "Display")                              \
  X(DefaultDPI, Int, 300, "")                                    \
  X(LastLockRatio, Bool, true, "")                               \
  X(SnapToGrid, Bool, false, "")                                 \
  X(GridSize, Int, 20, "")                                       \
  X(GridDots, Bool, true, "")                                    \
  X(FirstStart, Bool, true, "")                                  \
  X(AutoCheck, Bool, false, "CheckUpdates")                      \
  X(LastAutoCheck, Float, 0.0, "CheckUpdates")                   \
  X(ToolboxStates, Int, 31, "")                                  \
  X(PicDlgLeft, Int, 0, "WindowPos")                             \
  X(PicDlgTop, Int, 0, "WindowPos")                              \
  X(PicDlgWidth, Int, 0, "WindowPos")                            \
  X(PicDlgHeight, Int, 0, "WindowPos")                           \
  X(TextDlgLeft, Int, 0, "WindowPos")                            \
  X(TextDlgTop, Int, 0, "WindowPos")                             \
  X(TextDlgWidth, Int, 0, "WindowPos")                           \
  X(TextDlgHeight, Int, 0, "WindowPos")                          \
  X(PrintPageNumbers, Bool, true, "Print")                       \
  X(PrintBothSides, Bool, true, "Print")                         \
  X(PrintReverse, Bool, true, "Print")                           \
  X(LastImgFilter, Int, 0, "")                                   \
  X(ShowSizeWarning, Bool, true, "Print")                        \
  X(Language, String, "", "")                                    \
  X(FileView, Int, 4, "ImageBrowser")                            \
  X(LastFolder, String, "", "ImageBrowser")                      \
  X(NetHome, String, kDefaultNetHome, "ImageBrowser")            \
  X(LastTab, Int, 0, "ImageBrowser")                             \
  X(KeepHistory, Bool, true, "ImageBrowser")                     \
  X(AllowMoveOutside, Bool, true, "")                            \
  X(SnapToEdges, Bool, true, "")                                 \
  X(LayoutsMoved, Bool, false, "")                               \
  X(LastTextColor, Int, 0, "")                                   \
  X(ExportBleed, Bool, true, "")                                 \
  X(TutStart, Bool, true, "Tutorials")                           \
  X(TutPrint, Bool, true, "Tutorials")

enum class TSettingType { Int, Flag, Bool, Float, String };

// The C++ type a setting is read and written as.
template <TSettingType T>
using TSettingValue = std::conditional_t<
    T == TSettingType::Int, int32_t,
    std::conditional_t<T == TSettingType::Float, double,
                       std::conditional_t<T == TSettingType::String, QString, bool>>>;

// A setting's row number in the table.
enum class TSettingId : int {
#define QUILLORA_SETTING_ID(name, type, value, folder) name,
  QUILLORA_SETTINGS(QUILLORA_SETTING_ID)
#undef QUILLORA_SETTING_ID
};

namespace detail {
template <class T, class D>
T DefaultAs(const D& value) {
  if constexpr (std::is_same_v<T, QString>)
    return QString::fromLatin1(value);
  else
    return static_cast<T>(value);
}
}  // namespace detail

// One type per setting, named as the setting: settings::Get<settings::GridSize>(...).
#define QUILLORA_SETTING_TYPE(name, type, value, folder)                    \
  struct name {                                                             \
    static constexpr TSettingId kId = TSettingId::name;                     \
    static constexpr TSettingType kType = TSettingType::type;               \
    static constexpr char kName[] = #name;                                  \
    using Value = TSettingValue<TSettingType::type>;                        \
    static Value Default() { return detail::DefaultAs<Value>(value); }      \
  };
QUILLORA_SETTINGS(QUILLORA_SETTING_TYPE)
#undef QUILLORA_SETTING_TYPE

// A row of the table as the store sets it up.
struct TSettingRow {
  TSettingId id;
  const char* name;
  TSettingType type;
  // The default in the type it is stored as: int for Int and Flag, bool, double or QString.
  QVariant storedDefault;
  // "" or the sub-key with its leading '\'.
  QString folder;
};

// Every row, in table order.
std::span<const TSettingRow> SettingRows();
const TSettingRow& Row(TSettingId id);
QString NameOf(TSettingId id);

}  // namespace settings
