#include "workspace/document/picture_files.h"

#include <QFileInfo>
#include <algorithm>

#include "core/common/globals.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

namespace picturefiles {

namespace {

const QString kForm = QStringLiteral("PictureDialogs");

struct TFilterRow {
  const char* extensions[3];  // without the dot; the first is the default extension
};
// The formats of the list after "All", in list order (the PCX files are .pcx and .pcc).
constexpr TFilterRow kRows[pfCount] = {
    {{"jpg", nullptr, nullptr}},  // All: pictures are saved as JPEG unless a format is chosen
    {{"bmp", nullptr, nullptr}},   {{"jpg", "jpeg", nullptr}}, {{"png", nullptr, nullptr}},
    {{"pcx", "pcc", nullptr}},     {{"tga", "vst", "afi"}},    {{"tif", "tiff", nullptr}},
    {{"ico", nullptr, nullptr}},   {{"wmf", "emf", nullptr}},
};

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
      const QString p = QLatin1Char('*') + ext;
      if (!patterns.contains(p)) patterns << p;
    }
  return patterns;
}

QStringList PictureFilters() {
  RegisterPictureFileTexts();
  QStringList filters;
  filters << lang::Text(kForm, pfAll) + QStringLiteral(" (") + AllPicturePatterns().join(u' ') +
                 QLatin1Char(')');
  for (int f = pfBitmap; f < pfCount; ++f) {
    QStringList patterns;
    for (const char* e : kRows[f].extensions)
      if (e) patterns << QStringLiteral("*.") + QLatin1String(e);
    filters << lang::Text(kForm, f) + QStringLiteral(" (") + patterns.join(u' ') + QLatin1Char(')');
  }
  return filters;
}

QString DefaultExtension(int filter) {
  if (filter < 0 || filter >= pfCount) filter = pfAll;
  return QLatin1String(kRows[filter].extensions[0]);
}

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
  if (!name.isEmpty()) FOpen = std::clamp(choice.filterIndex, 0, picturefiles::pfCount - 1);
  return name;
}

QString TPictureDialogs::SavePicture(QWidget* parent, const QString& caption, const QString& fileName) {
  dialogs::FileChoice choice;
  choice.caption = caption;
  choice.fileName = fileName;
  choice.filters = picturefiles::PictureFilters();
  choice.filterIndex = FSave;
  QString name = dialogs::Chooser().SaveFile(parent, choice);
  if (name.isEmpty()) return name;
  FSave = std::clamp(choice.filterIndex, 0, picturefiles::pfCount - 1);
  // The filter chosen last decides the extension of a name typed without one.
  if (QFileInfo(name).suffix().isEmpty()) name += QLatin1Char('.') + picturefiles::DefaultExtension(FSave);
  return name;
}

int TPictureDialogs::LastImgFilter(int stored) const {
  const int open = picturefiles::SettingFromFilter(FOpen), save = picturefiles::SettingFromFilter(FSave);
  if (open != stored && picturefiles::FilterFromSetting(stored) != FOpen) return open;
  if (save != stored && picturefiles::FilterFromSetting(stored) != FSave) return save;
  return stored;
}

TPictureDialogs& PictureDialogs() {
  static TPictureDialogs dialogs;
  return dialogs;
}
