#pragma once
// Print layouts: a sheet of label stock, the label kinds it can place and the labels placed
// on it, with their XML files.
//
// Lengths are doubles in the layout's unit (0 inches, 1 centimetres, 2 millimetres; any other
// code counts as inches but is kept). A label kind is the design's side index + 1.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/common/globals.h"

class TPrintLayout;

// Factor from a layout unit code to inches: the display units' factors (unknown codes count as
// inches).
inline double LayoutUnitFactor(int units) { return MeasUnitFactor(units); }

// A label kind that layouts can place, with its default size and thumbnail.
class TPrintItem {
 public:
  TPrintItem(int kind, double width, double height, int units, const QString& name);
  // The read-only fields below refer to this object's own storage.
  TPrintItem(const TPrintItem&) = delete;
  TPrintItem& operator=(const TPrintItem&) = delete;

  // Value in the kind's unit converted to inches.
  double ToInches(double value) const;
  // Gives the kind its thumbnail and the default size that goes with it, in Units.
  void SetThumbnail(const QImage& picture, double width, double height, int units);

 private:
  struct TStore {
    double Width = 0;
    double Height = 0;
    QImage Picture;
    int Units = 0;
  } FStore;

 public:
  int FKind = 0;
  // The kind's default size in FUnits (0 until a thumbnail is given).
  const double& FWidth = FStore.Width;
  const double& FHeight = FStore.Height;
  // The thumbnail of the design's part of this kind; null until set.
  const QImage& FPicture = FStore.Picture;
  QString FName;
  const int& FUnits = FStore.Units;
};

using TPrintItemArray = std::vector<std::shared_ptr<TPrintItem>>;

// One label on the sheet.
class TPlacedPrintItem {
 public:
  TPlacedPrintItem(TPrintLayout* layout, TPrintItem* item, double left, double top, double width,
                   double height, int aligned, int alignWith, int alignTo);
  // The read-only fields below refer to this object's own storage.
  TPlacedPrintItem(const TPlacedPrintItem&) = delete;
  TPlacedPrintItem& operator=(const TPlacedPrintItem&) = delete;

  // The label's resolved left and top edges in layout units. An attached label sits flush
  // against the chosen edge of its target and shares the target's other coordinate. A label
  // attached to a position that names no placed label, or whose chain of attachments runs in
  // a circle, stays at its own stored position.
  double GetLeft() const;
  double GetTop() const;

  // The stored position (see FLeft), in layout units.
  void SetPosition(double left, double top);
  // How the position counts (see FAligned).
  void SetAligned(int aligned);
  // The label and edge an attached label sits against (see FAlignWith, FAlignTo).
  void SetAttachment(int alignWith, int alignTo);
  // Whether the label is drawn and printed.
  void SetEnabled(bool enabled);
  // The label's picture for the sheet preview.
  void SetPreview(const QImage& preview);

 private:
  struct TStore {
    double Left = 0;
    double Top = 0;
    int Aligned = 0;
    int AlignWith = 0;
    int AlignTo = 0;
    QImage Preview;
    bool Enabled = true;
  } FStore;

 public:
  TPrintLayout* FLayout = nullptr;  // not owned
  TPrintItem* FItem = nullptr;      // not owned; one of the layout's kinds
  const double& FLeft = FStore.Left;  // top-left (FAligned 0) or centre (FAligned 2)
  const double& FTop = FStore.Top;
  // The label's own size; both 0 = the design's size. Disc: outer and hole diameter; sleeve:
  // the whole sheet (two faces and the flap).
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  void SetSize(double width, double height) {
    FWidth = width;
    FHeight = height;
  }
  const int& FAligned = FStore.Aligned;      // 0 absolute top-left, 1 attached, 2 absolute centre
  const int& FAlignWith = FStore.AlignWith;  // index of the target among the layout's placed labels
  const int& FAlignTo = FStore.AlignTo;      // edge of the target: 0 right, 1 bottom, 2 left, 3 top
  const QImage& FPreview = FStore.Preview;   // the label's picture pre-scaled for the sheet preview
  const bool& FEnabled = FStore.Enabled;     // ticked: drawn in the sheet preview and printed

 private:
  double FWidth = 0;
  double FHeight = 0;
  double ResolveInches(bool horizontal) const;
  double HorizontalExtentInches() const;
  double VerticalExtentInches() const;
};

// A read or write of a layout file that failed; what() and Message() say why.
class LayoutFileError : public std::runtime_error {
 public:
  LayoutFileError(const QString& fileName, const QString& message);
  const QString& FileName() const { return fileName_; }
  const QString& Message() const { return message_; }

 private:
  QString fileName_;
  QString message_;
};

// A sheet of label stock.
class TPrintLayout {
 public:
  // A layout read from FileName (nothing is read when no such file exists) whose labels use
  // the caller's kinds. Throws LayoutFileError when the file cannot be read.
  static std::unique_ptr<TPrintLayout> Create(const QString& fileName, TPrintItemArray items);
  // The same with eight kinds of its own (size 0, inches), named in the current language.
  static std::unique_ptr<TPrintLayout> CreateFromFile(const QString& fileName);
  // A new layout on the printer's page, without labels, grid data or file.
  static std::unique_ptr<TPrintLayout> CreateNew(const QString& name, int orientation, int units,
                                                 TPrintItemArray items);

  TPrintLayout(const TPrintLayout&) = delete;
  TPrintLayout& operator=(const TPrintLayout&) = delete;

  // Appends a label of the first kind of FItems numbered Kind; nothing when there is none.
  void AddItem(int kind, int aligned, double left, double top, double width, double height,
               int alignWith, int alignTo);
  // Switches to another unit, converting the grid data and every placed label (not the
  // custom page size).
  void SetUnits(int units);
  void SetGridInfo(int gridID, int rows, int columns, double left, double top, double width,
                   double height, double distH, double distV);
  double ToInches(double value) const;
  double FromInches(double value) const;

  // Reads the layout's own file again.
  void Reload();
  // Writes the layout to its own file; a layout never saved gets a new file in the per-user
  // layouts folder, named after the layout.
  void Save();

  // Writes the layout to FileName (its folder is created when missing), replacing the file
  // there only once the new one is complete. Throws LayoutFileError.
  void SaveToFile(const QString& fileName) const;
  // Replaces the layout's stored values by those of FileName; does nothing when no such file
  // exists. On failure throws LayoutFileError and leaves the layout as it was.
  void LoadFromFile(const QString& fileName);

  // The file's bytes, and reading them (LoadFromBytes names FileName only in errors).
  QByteArray SaveToBytes() const;
  void LoadFromBytes(const QByteArray& bytes, const QString& fileName = QString());

  // The layout's name, as listed.
  void SetName(const QString& name);
  // 1 portrait, 2 landscape.
  void SetOrientation(int orientation);
  // Whether the page is the printer's paper (else the custom page size).
  void SetPrinterPageSize(bool printerPageSize);
  // The printer media type preferred; 0 = none.
  void SetMediaType(int mediaType);
  // Marks the layout as created in this run of the print dialog (listed even without labels).
  void MarkNew() { FStore.New = true; }

 private:
  struct TStore {
    bool PrinterPageSize = true;
    int Orientation = 1;
    QString Name;
    int MediaType = 0;
    bool New = false;
  } FStore;

 public:
  TPrintItemArray FItems;  // the kinds AddItem can place (shared with the caller)
  std::vector<std::unique_ptr<TPlacedPrintItem>> FPlacedItems;  // owned, in file order
  const bool& FPrinterPageSize = FStore.PrinterPageSize;
  // The page's size when not the printer's, in layout units, portrait sense.
  double CustomPageWidth() const { return FCustomPageWidth; }
  double CustomPageHeight() const { return FCustomPageHeight; }
  void SetCustomPageSize(double width, double height) {
    FCustomPageWidth = width;
    FCustomPageHeight = height;
  }
  const int& FOrientation = FStore.Orientation;  // 1 portrait, 2 landscape
  QString FFileName;     // empty for a layout never saved
  const QString& FName = FStore.Name;
  bool FGridInfoPresent = false;
  int FGridID = 0;
  int FGridRows = 0;
  int FGridColumns = 0;
  double FGridLeft = 0;
  double FGridTop = 0;
  double FGridWidth = 0;
  double FGridHeight = 0;
  double FGridDistH = 0;
  double FGridDistV = 0;
  int FUnits = 0;
  const int& FMediaType = FStore.MediaType;  // printer media type preferred; 0 = none
  const bool& FNew = FStore.New;  // created in this run of the print dialog; never stored

 private:
  TPrintLayout() = default;
  double FCustomPageWidth = 0;
  double FCustomPageHeight = 0;
};

using TPrintLayoutArray = std::vector<std::unique_ptr<TPrintLayout>>;

// Limits of what a layout file may hold.
inline constexpr qint64 kMaxLayoutFileBytes = 4 * 1024 * 1024;
inline constexpr int kMaxPlacedLabels = 10000;      // a 99 x 99 grid fits
inline constexpr double kMaxLayoutLengthInches = 100.0;

// The print dialog's form in the language layer; its texts IDS_0..IDS_6 and IDS_9 name the
// label kinds.
inline const QString kPrintDialogForm = QStringLiteral("PrintLayoutForm");

// Name of a label kind in the current language (the print dialog's texts); empty outside 1..8.
QString PrintKindName(int kind);
// Name with every character that is not an ASCII letter replaced by "_".
QString XmlElementName(const QString& name);
// File name (without folder, with ".xml") for a layout called Name. With Check, a name that
// is empty or taken in Folder gets " (2)", " (3)", ... appended.
QString UniqueLayoutFileName(const QString& folder, const QString& name, bool check);

// Replaces where the kind names come from: Dialog for PrintKindName (and so the element names
// of written files), MainWindow for the kinds of CreateFromFile. An empty function returns to
// the language layer (the print dialog's texts, and the main window's part captions).
using TKindNameSource = std::function<QString(int kind)>;
void SetPrintKindNameSources(TKindNameSource dialog, TKindNameSource mainWindow);

// The per-user layouts folder, with a trailing '/'.
QString PrintLayoutsFolder();

// Every layout file ("*.xml", any letter case) of Folder in name order. With Items empty
// each layout gets its own kinds (CreateFromFile), otherwise it shares Items. A file that
// cannot be read is skipped with a warning (added to Warnings when given).
TPrintLayoutArray LoadLayoutsFromFolder(const QString& folder, const TPrintItemArray& items,
                                        QStringList* warnings = nullptr);
