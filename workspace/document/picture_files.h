#pragma once
// The picture file dialogs of the program: one open-picture and one save-picture dialog, each
// with the same list of picture filters ("All" first, then one per format), a remembered
// filter (the setting "LastImgFilter") and, for saving, the default extension the chosen
// filter gives. Inserting a picture, a picture's own Open file and the export use them.
#include <QString>
#include <QStringList>

class QWidget;

namespace picturefiles {

// The filters in list order.
enum TPictureFilter {
  pfAll = 0, pfBitmap, pfJpeg, pfPng, pfPcx, pfTga, pfTiff, pfIcon, pfMetafile, pfCount
};

// The filters as the file dialogs take them, in the current language: "All (*.bmp *.jpg ...)"
// with every picture extension the program reads, then one filter per format.
QStringList PictureFilters();
// Every picture extension the program reads, as patterns ("*.bmp", "*.jpg", ...).
QStringList AllPicturePatterns();
// The default extension (no dot) of a filter: "jpg" for All and JPEG, else the format's first.
QString DefaultExtension(int filter);

// The save dialog's filters: "All" with every extension a picture is written under, then one
// per format that has a writer, in the order above (no icons; a metafile is an ".emf").
QStringList PictureSaveFilters();
// The extension (no dot) a name typed without one gets when saved under the filter.
QString SaveExtension(int filter);
// Between the filters above and their places in the save dialog's list.
int SaveFilterOfIndex(int index);
int SaveIndexOfFilter(int filter);

// "LastImgFilter" holds the filter as the dialogs number it from 1 (0 reads as the first).
int FilterFromSetting(int value);
int SettingFromFilter(int filter);

}  // namespace picturefiles

// The two picture dialogs and the filter each last used.
class TPictureDialogs {
 public:
  // Both dialogs start at the stored filter (the setting "LastImgFilter").
  void Load(int lastImgFilter);
  // The open-picture dialog; an empty name on Cancel. Its filter is remembered.
  QString OpenPicture(QWidget* parent, const QString& caption = QString());
  // The save-picture dialog (PictureSaveFilters); an empty name on Cancel. A name typed
  // without an extension gets the chosen filter's extension (asked before it replaces a file).
  QString SavePicture(QWidget* parent, const QString& caption, const QString& fileName = QString());
  // What "LastImgFilter" becomes at exit: the open dialog's filter when it differs from the
  // stored one, else the save dialog's.
  int LastImgFilter(int stored) const;
  int OpenFilter() const { return FOpen; }
  int SaveFilter() const { return FSave; }

 private:
  int FOpen = 0;
  int FSave = 0;
};

// The program's picture dialogs (the main window loads and stores their filter).
TPictureDialogs& PictureDialogs();
