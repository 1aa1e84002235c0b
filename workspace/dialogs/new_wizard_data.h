#pragma once
// The new-label wizard's last answers: one fixed record of 708 bytes (little-endian) that the
// settings store keeps raw as "NewWizardData". Strings are a length byte and ANSI characters
// (paths: the bytes of the file name); flags are bytes.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "core/common/globals.h"

struct TNewWizardData {
  static constexpr int kSize = 708;
  static constexpr int kMaxTitle = 100;
  static constexpr int kMaxPath = 255;

  QString Title;
  TFontRecord TitleFont;
  // Front, inside, DVD box, booklet, spines, disc, business card, sleeve.
  std::array<bool, 8> TitleOn{};
  QString Template;
  QString Background;
  bool Tiled = false;
  // Front, inside, back, disc, DVD box, booklet, business card, sleeve.
  std::array<bool, 8> BackgroundOn{};
  bool ReadDrive = false;
  bool ReplaceTitle = false;
  bool SaveNow = false;
  bool PrintNow = false;

  friend bool operator==(const TNewWizardData&, const TNewWizardData&) = default;

  QByteArray ToBytes() const;
  // A record of exactly 708 bytes; any other size gives nothing. Every length byte is taken
  // as at most its field's capacity, so a damaged value never reads past a field.
  static std::optional<TNewWizardData> FromBytes(const QByteArray& bytes);
};

// The wizard's defaults: the title text (the main window's text "Title"), Arial 24 bold, the
// title on every part but the inside, the templates folder's "Default.vpz", background on every
// part, read the drive and replace the title. Background, Tiled, SaveNow and PrintNow stay.
void DefaultNewWizardData(TNewWizardData& data);

// The template path of a record that names the program's own templates: when it starts with
// programTemplates (letter case significant), that part becomes templatesFolder. Nothing
// changes when the two folders are the same; a result longer than the record holds is refused
// (the path stays as it was).
QString RelocateTemplatePath(const QString& path, const QString& exeFolder,
                             const QString& templatesFolder);
