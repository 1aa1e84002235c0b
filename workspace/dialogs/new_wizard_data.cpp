/*
 * Stores the wizard's answers as a record of fixed size and reads them back, fills in the
 * defaults, and moves template paths to another folder. Writing and reading share one table of
 * offsets, so a change to the layout must reach both. Strings are held as a length byte followed
 * by their bytes, and flags as one byte each.
 */
#include "workspace/dialogs/new_wizard_data.h"

#include <QFile>
#include <algorithm>

#include "platform/codepage/codepage.h"
#include "platform/lang/lang.h"

namespace {

// Each gap bounds its field: the template at 180 and the background at 436 leave 256 bytes, one
// for the length and 255 for the path.
constexpr int kTitle = 0, kTitleFont = 104, kTitleFlags = 172, kTemplate = 180,
              kBackground = 436, kTiled = 692, kBackgroundFlags = 693, kReadDrive = 701,
              kReplaceTitle = 702, kSaveNow = 703, kPrintNow = 704;

// The capacity must not exceed 255, since the length is kept in one byte. Longer input is cut;
// bytes after a shorter string keep the record's zero fill.
void PutString(QByteArray& out, int offset, const QByteArray& bytes, int capacity) {
  const int n = static_cast<int>(std::min<qsizetype>(bytes.size(), capacity));
  out[offset] = static_cast<char>(n);
  for (int i = 0; i < n; ++i) out[offset + 1 + i] = bytes[i];
}

// A file name's bytes (UTF-8) within the field: never a part of a character (the caller refuses
// names that do not fit; this only keeps the record readable).
QByteArray PathBytes(const QString& path, int capacity) {
  QByteArray bytes = QFile::encodeName(path);
  if (bytes.size() <= capacity) return bytes;
  // Looks at the first byte that would be cut off. If a two-byte character sits at 254 and 255
  // with capacity 255, n steps back to 254 and the whole character is dropped.
  int n = capacity;
  while (n > 0 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80) --n;  // a continuation byte
  return bytes.left(n);
}

QByteArray GetString(const QByteArray& in, int offset, int capacity) {
  // The unsigned cast keeps lengths above 127 from turning negative, and the cap keeps a damaged
  // length from reading into the next field.
  const int n = std::min<int>(static_cast<uint8_t>(in[offset]), capacity);
  return in.mid(offset + 1, n);
}

}  // namespace

QByteArray TNewWizardData::ToBytes() const {
  QByteArray out(kSize, '\0');
  PutString(out, kTitle, codepage::Encode(Title), kMaxTitle);
  const QByteArray font = TitleFont.ToBytes();
  for (int i = 0; i < TFontRecord::kSize; ++i) out[kTitleFont + i] = font[i];
  for (int i = 0; i < 8; ++i) out[kTitleFlags + i] = TitleOn[i] ? 1 : 0;
  PutString(out, kTemplate, PathBytes(Template, kMaxPath), kMaxPath);
  PutString(out, kBackground, PathBytes(Background, kMaxPath), kMaxPath);
  out[kTiled] = Tiled ? 1 : 0;
  for (int i = 0; i < 8; ++i) out[kBackgroundFlags + i] = BackgroundOn[i] ? 1 : 0;
  out[kReadDrive] = ReadDrive ? 1 : 0;
  out[kReplaceTitle] = ReplaceTitle ? 1 : 0;
  out[kSaveNow] = SaveNow ? 1 : 0;
  out[kPrintNow] = PrintNow ? 1 : 0;
  return out;
}

std::optional<TNewWizardData> TNewWizardData::FromBytes(const QByteArray& in) {
  // The exact size makes every fixed offset below valid, so the later reads need no checks of
  // their own.
  if (in.size() != kSize) return std::nullopt;
  TNewWizardData d;
  d.Title = codepage::Decode(GetString(in, kTitle, kMaxTitle));
  if (!TFontRecord::FromBytes(in.constData() + kTitleFont, TFontRecord::kSize, &d.TitleFont))
    return std::nullopt;
  // Any nonzero byte reads as true, although ToBytes writes only 0 or 1.
  for (int i = 0; i < 8; ++i) d.TitleOn[i] = in[kTitleFlags + i] != 0;
  d.Template = QFile::decodeName(GetString(in, kTemplate, kMaxPath));
  d.Background = QFile::decodeName(GetString(in, kBackground, kMaxPath));
  d.Tiled = in[kTiled] != 0;
  for (int i = 0; i < 8; ++i) d.BackgroundOn[i] = in[kBackgroundFlags + i] != 0;
  d.ReadDrive = in[kReadDrive] != 0;
  d.ReplaceTitle = in[kReplaceTitle] != 0;
  d.SaveNow = in[kSaveNow] != 0;
  d.PrintNow = in[kPrintNow] != 0;
  return d;
}

// Background, Tiled, SaveNow and PrintNow are not assigned and keep what the caller's record held.
void DefaultNewWizardData(TNewWizardData& d) {
  d.Title = lang::CommonText(12);
  if (d.Title.isEmpty()) d.Title = QStringLiteral("Title");
  d.TitleFont = TFontRecord{};
  d.TitleFont.Name = QByteArrayLiteral("Arial");
  d.TitleFont.Size = 24;
  d.TitleFont.Charset = 1;
  d.TitleFont.Color = 0;
  d.TitleFont.Style = 1;
  // In TTitlePart order, so the one title left off is the inside's.
  d.TitleOn = {true, false, true, true, true, true, true, true};
  d.Template = GetTemplatesFolder() + QStringLiteral("Default.vpz");
  d.BackgroundOn.fill(true);
  d.ReadDrive = true;
  d.ReplaceTitle = true;
}

QString RelocateTemplatePath(const QString& path, const QString& exeFolder,
                             const QString& templatesFolder) {
  // The prefix test compares plain text, including case, and paths outside exeFolder come back
  // unchanged.
  if (exeFolder.isEmpty() || exeFolder == templatesFolder ||
      !path.startsWith(exeFolder, Qt::CaseSensitive))
    return path;
  QString result = path;
  // Only the leading folder is exchanged: with "C:/App/" and "D:/T/", "C:/App/x.vpz" becomes
  // "D:/T/x.vpz".
  result.replace(0, exeFolder.size(), templatesFolder);
  // Measured in encoded bytes, as the record stores them; a result too long for its field would be
  // cut there, so the old path is kept.
  if (QFile::encodeName(result).size() > TNewWizardData::kMaxPath) return path;
  return result;
}
