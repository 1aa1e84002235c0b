#pragma once
// Looking for a newer version of the program: an information page on the maker's web server
// names, in META tags, the product, its current version and date, where its installer is and
// what the downloaded file is called (optionally it redirects to another page). A newer version
// is shown to the user and, when asked, downloaded into a folder of the caller's choice.
//
// A downloaded installer is never started by the program: it is kept where it was written, not
// marked executable, and the caller is told where it is (OnUpdateReady).
#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "platform/http/http_client.h"

enum TmxVersionFormat { vfStandard = 0, vfString = 1, vfNumber = 2 };

// The META tag names of the information page.
struct TmxTagInfo {
  QString Author = QStringLiteral("mxAuthor");
  QString Email = QStringLiteral("mxEmail");
  QString ClientFileName = QStringLiteral("mxClientSideName");
  QString Download = QStringLiteral("mxDownload");
  QString ProductName = QStringLiteral("mxProduct");
  QString Redirection = QStringLiteral("mxRedirection");
  QString RunParameters = QStringLiteral("mxRunParameters");
  QString Version = QStringLiteral("mxVersion");
  QString VerDate = QStringLiteral("mxVerDate");
};

// What an information page says.
struct TUpdateInfo {
  QString ProductName, Version, Download, ClientFileName, Redirection, Author, Email,
      RunParameters;
  QDate VerDate;  // null when the page gives none or no valid one
};

// Reads the tags of the page's lines: a line holding "META NAME" (any case) names a tag after
// its '="' up to the next '"' (compared exactly with the tag names), and its value follows
// 'CONTENT="' (any case) up to the next '"' (at most 255 characters). The date is YYYYMMDD.
TUpdateInfo ParseInfoTags(const QStringList& lines, const TmxTagInfo& tags = TmxTagInfo());

// Whether the page's version is newer than the running one. Dotted numbers compare part by
// part as far as the running version has parts; texts compare by their characters; numbers
// by value (a text that is no number is never newer).
bool IsNewerVersion(const QString& pageVersion, const QString& current, TmxVersionFormat format);

// An address of the information page: "http://" in front unless it already starts with it (any
// case) or with "https://".
QString UpdatePageAddress(const QString& typed);

// The plain file name a page's client-side name may give a downloaded file: what follows its
// last '/' or '\'; empty for "", "." and "..".
QString PlainClientFileName(const QString& name);

// Whether the information page may be laid out as rich text: at most maxBytes, its elements
// nested as the layout's HTML parser nests them and its tables within html::kDefaultPageLimits
// (deep nesting takes the layout's recursion towards the stack's end, and every table around a
// cell multiplies the time its layout takes).
bool PageRenderable(const QByteArray& page, qsizetype maxBytes = 256 * 1024);
// The page's text without its markup (for a page that is not laid out), at most maxChars.
QString PageTextWithoutMarkup(const QByteArray& page, qsizetype maxChars = 256 * 1024);

class TmxWebUpdate {
 public:
  enum Option { uoRunUpdate = 1, uoTerminate = 2, uoOverwrite = 4 };

  TmxWebUpdate();
  ~TmxWebUpdate();

  // The running program's version and the information page's address.
  QString URL = QStringLiteral("http://");
  QString Version = QStringLiteral("1.0");
  TmxVersionFormat VersionFormat = vfStandard;
  TmxTagInfo TagInfo;
  int Options = uoRunUpdate | uoTerminate;
  // The folder a download is written to (created when missing).
  QString DownloadFolder;
  // Redirections followed at most, by the page's redirection tag and by the server's HTTP
  // redirects alike (to http and https addresses only); one more is a failed check.
  int MaxRedirections = 5;
  // Longest page and longest download taken.
  qint64 MaxPageBytes = 1 << 20;
  qint64 MaxDownloadBytes = qint64(512) << 20;
  int ConnectTimeoutMs = 15000;
  int ReadTimeoutMs = 30000;
  // Longest whole transfer of a page and of a download, however steadily the data trickle in.
  int PageTimeoutMs = 60000;
  int DownloadTimeoutMs = 30 * 60000;
  // The proxy of the requests: by default the environment's (or none).
  http::Proxy Proxy = http::Proxy::Chosen(false, QString(), 0, true);

  // Events; each is optional. Downloaded/total are bytes (total 0 when the server announced none).
  std::function<void()> OnBeforeGetInfo, OnAfterGetInfo, OnNoUpdateFound, OnDownloadError,
      OnCannotExecute;
  std::function<void(const QString& actual, const QString& newer, bool& canUpdate)>
      OnUpdateAvailable;
  // Shows the information page; true when the user chose to download. Without it the page is
  // not shown and the download goes ahead.
  std::function<bool(const QString& address, const QByteArray& page)> ShowInfoWindow;
  std::function<void(bool ok)> OnAfterShowInfo;
  std::function<void(QString& fileName)> OnGetClientFileName;
  std::function<void(QString& fileName, bool& overwrite)> OnClientFileExists;
  std::function<void(const QString& fileName)> OnBeforeDownload, OnAfterDownload;
  std::function<void(qint64 total, qint64 downloaded)> OnDownload;
  // A download is complete and kept at fileName (with the page's run parameters).
  std::function<void(const QString& fileName, const QString& runParameters)> OnUpdateReady;

  // The whole check; false only when a check is already running.
  bool CheckForUpdate();
  // Ends a running transfer at once (from an event handler or a Cancel button).
  void Abort();
  bool Busy() const { return FBusy; }

  const TUpdateInfo& Info() const { return FInfo; }
  QString PageAddress() const { return FPageAddress; }
  QString DownloadedFile() const { return FDownloadedFile; }
  // Why the download could not be written (a full disk, a folder without write permission);
  // empty when the last failure, if any, was the network's.
  QString FileError() const { return FFileError; }

 private:
  bool GetInfo();
  bool DownloadUpdate();
  // One GET: into page (file empty) or into file; false (error reported) on any failure.
  bool HttpGet(const QString& url, const QString& file, QByteArray* page);
  void DownloadError();

  bool FBusy = false;
  http::CancelToken FCancel;
  TUpdateInfo FInfo;
  QString FPageAddress;
  QByteArray FPage;
  QString FDownloadedFile;
  QString FFileError;
  std::atomic<qint64> FReceived{0};
  std::atomic<qint64> FAnnounced{0};
};
