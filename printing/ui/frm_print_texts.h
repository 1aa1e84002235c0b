#pragma once
// The print dialog's texts in English and Serbian: the captions of its controls by name, its
// numbered messages, and the texts of its menus, boxes, hints and waits.
#include <QString>

namespace printdlg {

// The numbered texts of the form's language table.
enum : int {
  IDS_10 = 10, IDS_11 = 11, IDS_12 = 12, IDS_16 = 16, IDS_17 = 17, IDS_18 = 18, IDS_19 = 19,
  IDS_20 = 20, IDS_21 = 21, IDS_25 = 25, IDS_26 = 26, IDS_27 = 27, IDS_29 = 29, IDS_48 = 48,
  IDS_49 = 49, IDS_50 = 50, IDS_59 = 59, IDS_61 = 61, IDS_62 = 62, IDS_63 = 63, IDS_64 = 64,
  IDS_65 = 65, IDS_66 = 66, IDS_69 = 69, IDS_70 = 70, IDS_71 = 71, IDS_72 = 72, IDS_74 = 74,
  IDS_75 = 75,
};

// Texts the numbered table does not hold: menu, combo and header texts, hints.
enum : int {
  kHeaderLayouts = 100, kHeaderLabel, kUnitInches, kUnitCm, kUnitMm, kHintPortrait,
  kHintLandscape, kHintMediaType, kPosTopLeft, kPosAligned, kPosCenter, kEdgeRight, kEdgeBottom,
  kEdgeLeft, kEdgeTop, kHintPosMode, kHintLeft, kHintTop, kHintAlignWith, kHintAlignTo,
  kHintFromDesign, kHintAdd, kActSimple, kActNew, kActDelete, kActSave, kActPrintSetup, kActAdd,
  kActDeleteItem, kActSelectAll, kActDeselectAll, kActInvert, kActGrid, kHintDeleteItem,
  kHintGrid, kAddFront, kAddInside, kAddBack, kAddSleeve, kAddDVD, kAddBooklet, kAddDisk, kAddCard,
  kChoosePrinter, kSetupOk, kSetupCancel, kActExchange, kActImportFile, kActExport,
  kHintImportFile, kHintExport, kSaveTitle, kOpenTitle, kFilterXml, kActImportUrl, kHintImportUrl,
};

// Texts of the waits for the network and the printers, and the PDF file printer's name.
enum : int { kDownloading = 200, kPreparingPrinters, kPdfFilePrinter };

// Puts the texts into the form's language table (once).
void RegisterPrintFormTexts();
// A text of the form in the current language.
QString PrintFormText(int id);
// A printer's name as the windows show it: the PDF file printer's in the current language,
// the scheduler's printers' as they are named.
QString PrinterCaption(const QString& printer);

}  // namespace printdlg
