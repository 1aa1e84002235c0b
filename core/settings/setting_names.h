#pragma once
// The names of the program's settings, declared once: the settings store sets them up under
// these names (SetupProgramSettings), and the windows that show or read a setting use the same
// constants, so a misspelt name does not compile.

namespace settings::names {

inline constexpr char kXPMenus[] = "XPMenus";
inline constexpr char kBackColor[] = "BackColor";
inline constexpr char kDefaultZoom[] = "DefaultZoom";
inline constexpr char kMaxUndoLevel[] = "MaxUndoLevel";
inline constexpr char kClearUndoAfterSave[] = "ClearUndoAfterSave";
inline constexpr char kCDDrive[] = "CDDrive";
inline constexpr char kSpineDirLeft[] = "SpineDirLeft";
inline constexpr char kSpineDirRight[] = "SpineDirRight";
inline constexpr char kSpineDirDVD[] = "SpineDirDVD";
inline constexpr char kPrintCutLine[] = "PrintCutLine";
inline constexpr char kPrintFoldLine[] = "PrintFoldLine";
inline constexpr char kPrintDiskLabel[] = "PrintDiskLabel";
inline constexpr char kUnits[] = "Units";
inline constexpr char kEnabled[] = "Enabled";
inline constexpr char kServer[] = "Server";
inline constexpr char kTitleOnSpine[] = "TitleOnSpine";
inline constexpr char kNumerate[] = "Numerate";
inline constexpr char kUseProxy[] = "UseProxy";
inline constexpr char kProxyServer[] = "ProxyServer";
inline constexpr char kProxyPort[] = "ProxyPort";
inline constexpr char kShowTipOfTheDay[] = "ShowTipOfTheDay";
inline constexpr char kNextTipIndex[] = "NextTipIndex";
inline constexpr char kDefaultLargePictureAction[] = "DefaultLargePictureAction";
inline constexpr char kConfigWizard[] = "ConfigWizard";
inline constexpr char kShowSimplePrint[] = "ShowSimplePrint";
inline constexpr char kLastPrintLayout[] = "LastPrintLayout";
inline constexpr char kMeasUnit[] = "MeasUnit";
inline constexpr char kStyle[] = "Style";
inline constexpr char kXPStyle[] = "XPStyle";
inline constexpr char kDefaultDPI[] = "DefaultDPI";
inline constexpr char kLastLockRatio[] = "LastLockRatio";
inline constexpr char kSnapToGrid[] = "SnapToGrid";
inline constexpr char kGridSize[] = "GridSize";
inline constexpr char kGridDots[] = "GridDots";
inline constexpr char kFirstStart[] = "FirstStart";
inline constexpr char kAutoCheck[] = "AutoCheck";
inline constexpr char kLastAutoCheck[] = "LastAutoCheck";
inline constexpr char kToolboxStates[] = "ToolboxStates";
inline constexpr char kPicDlgLeft[] = "PicDlgLeft";
inline constexpr char kPicDlgTop[] = "PicDlgTop";
inline constexpr char kPicDlgWidth[] = "PicDlgWidth";
inline constexpr char kPicDlgHeight[] = "PicDlgHeight";
inline constexpr char kTextDlgLeft[] = "TextDlgLeft";
inline constexpr char kTextDlgTop[] = "TextDlgTop";
inline constexpr char kTextDlgWidth[] = "TextDlgWidth";
inline constexpr char kTextDlgHeight[] = "TextDlgHeight";
inline constexpr char kPrintPageNumbers[] = "PrintPageNumbers";
inline constexpr char kPrintBothSides[] = "PrintBothSides";
inline constexpr char kPrintReverse[] = "PrintReverse";
inline constexpr char kLastImgFilter[] = "LastImgFilter";
inline constexpr char kShowSizeWarning[] = "ShowSizeWarning";
inline constexpr char kLanguage[] = "Language";
inline constexpr char kFileView[] = "FileView";
inline constexpr char kLastFolder[] = "LastFolder";
inline constexpr char kNetHome[] = "NetHome";
inline constexpr char kLastTab[] = "LastTab";
inline constexpr char kKeepHistory[] = "KeepHistory";
inline constexpr char kAllowMoveOutside[] = "AllowMoveOutside";
inline constexpr char kSnapToEdges[] = "SnapToEdges";
inline constexpr char kLayoutsMoved[] = "LayoutsMoved";
inline constexpr char kLastTextColor[] = "LastTextColor";
inline constexpr char kExportBleed[] = "ExportBleed";
inline constexpr char kTutStart[] = "TutStart";
inline constexpr char kTutPrint[] = "TutPrint";

// Binary values kept beside the table (TRegistryCenter::ReadBinary / WriteBinary), each read
// with its record's size.
inline constexpr char kDefaultTextFont[] = "DefaultTextFont";
inline constexpr char kNewWizardData[] = "NewWizardData";

}  // namespace settings::names
