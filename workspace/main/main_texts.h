#pragma once
// The main window's own texts in English and Serbian (the shared container "frmVeltraneMain"):
// messages, the menus, toolbars and tool windows, the themes' names, and the captions of the
// command table. The commands, the start-up and the dropped files read them without the window.
#include <QString>

// Text numbers of the main window's own texts (the shared container "frmVeltraneMain").
namespace maintext {
constexpr int kFileFormatInvalid = 1;  // "File format invalid!"
constexpr int kOk = 6;
constexpr int kCancel = 7;
constexpr int kFileDoesNotExist = 8;   // "File "%s" does not exist"
constexpr int kNotOurFile = 9;         // "File "%s" is not Veltrane file!"
constexpr int kAutoCheckQuestion = 10;
constexpr int kAutoCheckExplained = 11;
constexpr int kTitle = 12;
constexpr int kDeletePageQuestion = 15;
constexpr int kPrinterNotSelected = 64;
// Menus, sub-menus, toolbars, tool windows, dialogs and the rest of the window.
constexpr int kMenuFile = 300, kMenuEdit = 301, kMenuLabel = 302, kMenuObject = 303,
              kMenuBooklet = 304, kMenuView = 305, kMenuTools = 306, kMenuHelp = 307,
              kMenuExport = 308, kMenuRecent = 309, kMenuInsert = 310, kMenuArrange = 311,
              kMenuRotate = 312, kMenuPicture = 313, kMenuStyle = 314, kMenuToolbars = 315,
              kMenuAbout = 316;
constexpr int kTbMainMenu = 330, kTbMain = 331, kTbEdit = 332, kTbZoom = 333, kTbBooklet = 334,
              kTbSize = 335, kTbObject = 336, kTbView = 337, kTbImageBrowser = 338,
              kTbToolbox = 339;
constexpr int kOpenTitle = 350, kSaveTitle = 351, kFilterDesigns = 352, kFilterOld = 353,
              kFilterTemplates = 354, kFilterSupported = 355, kFilterAll = 356;
constexpr int kUntitled = 360, kZoomPercent = 361, kPageNumber = 362, kLeftPosition = 363,
              kTopPosition = 364, kWidth = 365, kHeight = 366, kReady = 367,
              kRecentEmpty = 368, kRecentMissing = 369, kSaveFailed = 370, kOpenFailed = 371,
              kToolboxPlaceholder = 372, kBrowserPlaceholder = 373, kSplashNotice = 374,
              kSettingsReset = 375;
// The themes of View > Style, in the order of the theme list.
constexpr int kThemeVista = 380, kThemeDefault = 381, kThemeFlat = 382, kThemeDark = 383,
              kThemeHighContrast = 384;
}  // namespace maintext

// Registers the main window's texts in English and Serbian (once; later calls do nothing).
void RegisterMainTexts();
// A theme's name as View > Style shows it, in the current language (a theme of another name
// keeps its name).
QString ThemeCaption(const QString& theme);
// A main-window text in the current language.
QString MainText(int id);
