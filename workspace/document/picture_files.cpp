/*
 * Turns one table of picture formats into the filter lists, extensions and numbers that the open
 * and save dialogs need. Three numberings meet here: the filter number, which indexes the table,
 * the place in the save list, which skips formats without a writer, and the stored setting, which
 * counts from 1. The dialogs object keeps filter numbers only and converts at its edges: on
 * loading, around each save dialog and when asked for the value to store.
 */
#include "workspace/document/picture_files.h"

#include <QFileInfo>
#include <algorithm>

#include "core/common/globals.h"
#include "core/document/side_export.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

namespace picturefiles {

namespace {

const QString kForm = QStringLiteral("PictureDialogs");

// Rows are found by filter number, so their order must follow TPictureFilter. Unused places are
// null, and a null first entry in written takes the format out of the save list.
struct TFilterRow {
  const char* extensions[3];  // without the dot; the first is the default extension
  const char* written[3];     // what saving under this filter writes; none: not offered there
};
// The formats of the list after "All", in list order (the PCX files are .pcx and .pcc). Icons
// have no writer, and a metafile is written as an enhanced metafile.
constexpr TFilterRow kRows[pfCount] = {
    // All: pictures are saved as JPEG unless a format is chosen
    {{"jpg", nullptr, nullptr}, {"jpg", nullptr, nullptr}},
    {{"bmp", nullptr, nullptr}, {"bmp", nullptr, nullptr}},
    {{"jpg", "jpeg", nullptr}, {"jpg", "jpeg", nullptr}},
    {{"png", nullptr, nullptr}, {"png", nullptr, nullptr}},
    {{"pcx", "pcc", nullptr}, {"pcx", "pcc", nullptr}},
    {{"tga", "vst", "afi"}, {"tga", "vst", "afi"}},
    {{"tif", "tiff", nullptr}, {"tif", "tiff", nullptr}},
    {{"ico", nullptr, nullptr}, {nullptr, nullptr, nullptr}},
    {{"wmf", "emf", nullptr}, {"emf", nullptr, nullptr}},
};
// Shares the text table with the filter names, whose ids are the filter numbers, so it must stay
// clear of 0 to pfCount - 1.
constexpr int kIdsReplace = 100;

// Indexes the table unchecked; callers test the range first.
bool Written(int filter) { return kRows[filter].written[0] != nullptr; }

// "Name (*.a *.b)" of a filter with the given extensions.
QString FilterText(int filter, const QStringList& extensions) {
  QStringList patterns;
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  return lang::Text(kForm, filter) + QStringLiteral(" (") + patterns.join(u' ') + QLatin1Char(')');
}

// The static's initializer runs once, on the first call. Each function that builds a filter list
// calls this before it looks up a text.
void RegisterPictureFileTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {
        {pfAll, "All", "Sve slike"},
        {pfBitmap, "Bitmap Image", "Bitmap slika"},
        {pfJpeg, "Jpeg Image", "JPEG slika"},
        {pfPng, "PNG Image", "PNG slika"},
        {pfPcx, "PCX Image", "PCX slika"},
        {pfTga, "TGA Image", "TGA slika"},
        {pfTiff, "TIFF Image", "TIFF slika"},
        {pfIcon, "Windows Icon", "Windows ikona"},
        {pfMetafile, "Windows Metafile", "Windows metadatoteka"},
        {kIdsReplace, "The file \"%s\" exists already. Replace it?",
         "Datoteka \"%s\" već postoji. Da li je zameniti?"},
    });
    return true;
  }();
  (void)done;
}

}  // namespace

QStringList AllPicturePatterns() {
  QStringList patterns;
  for (uint8_t code = ifBitmap; code <= ifGif; ++code)
    for (const QString& ext : ImageFormatExtensions(code)) {
      // The extensions come with their dot, so only the star is added. One listed under several
      // formats is kept once, at its first place.
      const QString p = QLatin1Char('*') + ext;
      if (!patterns.contains(p)) patterns << p;
    }
  return patterns;
}

QStringList PictureFilters() {
  RegisterPictureFileTexts();
  QStringList filters;
  QStringList all;
  // Cuts off the "*." that FilterText puts back.
  for (const QString& p : AllPicturePatterns()) all << p.mid(2);
  filters << FilterText(pfAll, all);
  for (int f = pfBitmap; f < pfCount; ++f) {
    QStringList extensions;
    for (const char* e : kRows[f].extensions)
      if (e) extensions << QLatin1String(e);
    filters << FilterText(f, extensions);
  }
  return filters;
}

QStringList PictureSaveFilters() {
  RegisterPictureFileTexts();
  QStringList filters;
  filters << FilterText(pfAll, ExportExtensions());
  for (int f = pfBitmap; f < pfCount; ++f) {
    if (!Written(f)) continue;
    QStringList extensions;
    for (const char* e : kRows[f].written)
      if (e) extensions << QLatin1String(e);
    filters << FilterText(f, extensions);
  }
  return filters;
}

QString DefaultExtension(int filter) {
  if (filter < 0 || filter >= pfCount) filter = pfAll;
  return QLatin1String(kRows[filter].extensions[0]);
}

QString SaveExtension(int filter) {
  // Icons fall back to All and so give "jpg"; a metafile gives "emf" here, though DefaultExtension
  // gives "wmf".
  if (filter < 0 || filter >= pfCount || !Written(filter)) filter = pfAll;
  return QLatin1String(kRows[filter].written[0]);
}

// Counts index down over the written filters only: 7 reaches zero at pfMetafile (8), because
// pfIcon (7) is skipped. An index outside the list gives All.
int SaveFilterOfIndex(int index) {
  for (int f = 0; f < pfCount; ++f) {
    if (!Written(f)) continue;
    if (index-- == 0) return f;
  }
  return pfAll;
}

int SaveIndexOfFilter(int filter) {
  // A filter the save list lacks, such as icons, selects its first entry.
  if (filter < 0 || filter >= pfCount || !Written(filter)) return 0;
  int index = 0;
  for (int f = 0; f < filter; ++f)
    if (Written(f)) ++index;
  return index;
}

// Settings 0 and 1 both give filter 0, and 9 or more gives pfMetafile (8).
int FilterFromSetting(int value) { return std::clamp(value - 1, 0, pfCount - 1); }

int SettingFromFilter(int filter) { return std::clamp(filter, 0, pfCount - 1) + 1; }

}  // namespace picturefiles

void TPictureDialogs::Load(int lastImgFilter) {
  FOpen = FSave = picturefiles::FilterFromSetting(lastImgFilter);
}

QString TPictureDialogs::OpenPicture(QWidget* parent, const QString& caption) {
  dialogs::FileChoice choice;
  choice.caption = caption;
  choice.filters = picturefiles::PictureFilters();
  choice.filterIndex = FOpen;
  const QString name = dialogs::Chooser().OpenFile(parent, choice);
  // The index is read back from choice after the call; a cancelled dialog leaves the remembered
  // filter alone.
  if (!name.isEmpty()) FOpen = std::clamp(choice.filterIndex, 0, picturefiles::pfCount - 1);
  return name;
}

QString TPictureDialogs::SavePicture(QWidget* parent, const QString& caption, const QString& fileName) {
  dialogs::FileChoice choice;
  choice.caption = caption;
  choice.fileName = fileName;
  choice.filters = picturefiles::PictureSaveFilters();
  choice.filterIndex = picturefiles::SaveIndexOfFilter(FSave);
  QString name = dialogs::Chooser().SaveFile(parent, choice);
  if (name.isEmpty()) return name;
  // Must precede the extension step, which uses the filter just chosen: "photo" under the metafile
  // filter becomes "photo.emf". The choice stays remembered even if replacing is then declined.
  FSave = picturefiles::SaveFilterOfIndex(choice.filterIndex);
  // The filter chosen last decides the extension of a name typed without one; the chooser
  // asked about the name as typed, so a file of the name it becomes is asked about here.
  if (QFileInfo(name).suffix().isEmpty()) {
    name += QLatin1Char('.') + picturefiles::SaveExtension(FSave);
    if (QFileInfo::exists(name)) {
      QString question = lang::Text(picturefiles::kForm, picturefiles::kIdsReplace);
      question.replace(QLatin1String("%s"), QFileInfo(name).fileName());
      if (!dialogs::AskYesNo(question, parent)) return {};
    }
  }
  return name;
}

int TPictureDialogs::LastImgFilter(int stored) const {
  const int open = picturefiles::SettingFromFilter(FOpen), save = picturefiles::SettingFromFilter(FSave);
  // The second test keeps a stored 0 from turning into 1 when the filter was not changed, since
  // both mean All. With 3 stored, JPEG still open and PNG last saved, the result is 4.
  if (open != stored && picturefiles::FilterFromSetting(stored) != FOpen) return open;
  if (save != stored && picturefiles::FilterFromSetting(stored) != FSave) return save;
  return stored;
}

TPictureDialogs& PictureDialogs() {
  static TPictureDialogs dialogs;
  return dialogs;
}
