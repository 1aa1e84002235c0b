/*
 * Moves print layouts in and out of the program: a layout is written to a file of the caller's
 * choice, or a new one is built from a file, from bytes in memory or from a web download. The
 * imports meet in one helper that creates the layout, lets a loader fill it and then saves it. A
 * download is fetched completely into memory first and then follows the same path as imported
 * bytes. Failures detected here are thrown as LayoutFileError with the file or address concerned.
 */
#include "printing/layout_exchange.h"

#include <QFile>
#include <algorithm>

QString ExportLayoutFileName(const TPrintLayout& layout) {
  return UniqueLayoutFileName(QString(), layout.FName, false);
}

void ExportLayout(const TPrintLayout& layout, const QString& fileName) {
  layout.SaveToFile(fileName);
}

namespace {

// Reads into a new layout and only then gives it a file in the layouts folder.
template <typename Load>
std::unique_ptr<TPrintLayout> ImportWith(const QString& newName, int units, TPrintItemArray items,
                                         Load load) {
  // The items are moved into the new layout, so each import hands its list over and cannot use it
  // again.
  std::unique_ptr<TPrintLayout> layout =
      TPrintLayout::CreateNew(newName, 1, units, std::move(items));
  // If the loader throws, Save is not reached and the unique_ptr destroys the half-read layout.
  load(*layout);
  layout->Save();
  return layout;
}

}  // namespace

std::unique_ptr<TPrintLayout> ImportLayoutFile(const QString& fileName, const QString& newName,
                                               int units, TPrintItemArray items) {
  // Checked before a layout is created, so a missing file gets its own message.
  if (!QFile::exists(fileName))
    throw LayoutFileError(fileName, QStringLiteral("The file does not exist."));
  return ImportWith(newName, units, std::move(items),
                    [&](TPrintLayout& layout) { layout.LoadFromFile(fileName); });
}

std::unique_ptr<TPrintLayout> ImportLayoutBytes(const QByteArray& bytes, const QString& source,
                                                const QString& newName, int units,
                                                TPrintItemArray items) {
  return ImportWith(newName, units, std::move(items),
                    [&](TPrintLayout& layout) { layout.LoadFromBytes(bytes, source); });
}

QString LayoutDownloadAddress(const QString& typed) {
  const QString address = typed.trimmed();
  if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
      address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return address;
  return QStringLiteral("http://") + address;
}

QByteArray DownloadLayoutBytes(const QString& typed, const TLayoutDownloadOptions& options,
                               const http::CancelToken& cancel) {
  const QString address = LayoutDownloadAddress(typed);
  http::Request request;
  request.url = address;
  request.proxy = options.proxy;
  request.referrer = options.referrer;
  request.userAgent = QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");
  request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("text/html, */*")});
  request.http10 = true;
  request.connectTimeoutMs = options.connectTimeoutMs;
  request.readTimeoutMs = options.readTimeoutMs;
  request.maxBodyBytes = kMaxLayoutFileBytes;

  const http::Result result = http::GetWhileResponsive(request, cancel);
  // Every outcome that is not ok ends in the throw below, so a body is returned only for a
  // successful request.
  if (!result.ok()) {
    QString why;
    switch (result.outcome) {
      case http::Outcome::HttpError:
        why = QStringLiteral("The server answered \"%1\".")
                  .arg(QString::fromLatin1(result.statusLine.trimmed()));
        break;
      case http::Outcome::TooLarge:
        why = QStringLiteral("The reply is too large for a print layout.");
        break;
      case http::Outcome::Cancelled:
        why = QStringLiteral("The download was cancelled.");
        break;
      // The remaining outcomes use the request's own error text, with a general sentence when that
      // is empty.
      default:
        why = result.errorText.isEmpty() ? QStringLiteral("The download failed.")
                                         : result.errorText;
    }
    throw LayoutFileError(address, why);
  }
  return result.body;
}

std::unique_ptr<TPrintLayout> DownloadLayout(const QString& typed,
                                             const TLayoutDownloadOptions& options,
                                             const QString& newName, int units,
                                             TPrintItemArray items,
                                             const http::CancelToken& cancel) {
  const QByteArray bytes = DownloadLayoutBytes(typed, options, cancel);
  // The address is derived again from the typed text, so loading errors name the same source as
  // download errors.
  return ImportLayoutBytes(bytes, LayoutDownloadAddress(typed), newName, units, std::move(items));
}
