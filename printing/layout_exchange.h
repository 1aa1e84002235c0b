#pragma once
// Exchanging print layouts with others: exporting one to a file of the user's choice,
// importing a layout file, and downloading one from a web address. An imported or downloaded
// layout becomes a new layout of the per-user layouts folder at once; one that cannot be read
// adds nothing and writes nothing.
#include <QString>
#include <memory>

#include "platform/http/http_client.h"
#include "printing/print_layout.h"

// The file name an export proposes: the layout's name without the characters file names
// refuse, plus ".xml".
QString ExportLayoutFileName(const TPrintLayout& layout);

// Writes the layout to fileName; the layout keeps its own file. Throws LayoutFileError.
void ExportLayout(const TPrintLayout& layout, const QString& fileName);

// A new layout read from fileName (a new layout called newName, in units, whose name, units,
// page, media type, grid data and labels then come from the file), written to the layouts
// folder under a file name of its own. Throws LayoutFileError; then nothing was written.
std::unique_ptr<TPrintLayout> ImportLayoutFile(const QString& fileName, const QString& newName,
                                               int units, TPrintItemArray items);
// The same for a layout file's bytes; source names them in errors.
std::unique_ptr<TPrintLayout> ImportLayoutBytes(const QByteArray& bytes, const QString& source,
                                                const QString& newName, int units,
                                                TPrintItemArray items);

// The address to download from: "http://" in front of one typed without a scheme. An address
// that already names http or https (in any letter case) is kept as typed.
QString LayoutDownloadAddress(const QString& typed);

// What a download is sent with: the proxy of the settings "UseProxy", "ProxyServer" and
// "ProxyPort", and the program's title as the referrer.
struct TLayoutDownloadOptions {
  http::Proxy proxy;  // none: straight to the address
  QString referrer = QStringLiteral("Quillora");
  int connectTimeoutMs = 15000;
  int readTimeoutMs = 30000;
};

// Downloads a layout file's bytes (at most kMaxLayoutFileBytes) from typed; the window keeps
// painting while it waits and cancel ends the transfer. Throws LayoutFileError naming the
// address and what went wrong (the server's status, a time-out, a reply too large).
QByteArray DownloadLayoutBytes(const QString& typed, const TLayoutDownloadOptions& options,
                               const http::CancelToken& cancel = http::CancelToken());

// Downloads a layout file as DownloadLayoutBytes does and imports it as ImportLayoutBytes
// does. Throws LayoutFileError naming the address and what went wrong (also: not a layout
// file); then nothing was written.
std::unique_ptr<TPrintLayout> DownloadLayout(const QString& typed,
                                             const TLayoutDownloadOptions& options,
                                             const QString& newName, int units,
                                             TPrintItemArray items,
                                             const http::CancelToken& cancel = http::CancelToken());
