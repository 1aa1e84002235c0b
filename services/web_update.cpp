/*
 * Runs one update check from start to finish: fetch the information page, follow its redirection
 * tags, compare versions, ask the user, then fetch the installer. CheckForUpdate drives GetInfo
 * and DownloadUpdate, and both go through HttpGet. The steps hand results on through FInfo, FPage
 * and FPageAddress, so the download depends on the page read last. The free functions hold the
 * parsing and comparing rules and touch no object state. Event handlers run between the steps and
 * can veto, rename or abort, which is why cancellation is tested again after them.
 */
#include "services/web_update.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "platform/base/html_limits.h"

namespace {

// The text of line from position from up to the next '"' (at most 255 characters looked at);
// empty when from lies outside the line.
QString QuotedFrom(const QString& line, qsizetype from) {
  if (from < 0 || from > line.size()) return {};
  const QString rest = line.mid(from, 255);
  const qsizetype quote = rest.indexOf(QLatin1Char('"'));
  return quote < 0 ? rest : rest.left(quote);
}

// The integer of a version part; 0 when it is no number.
long long PartValue(const QString& part) {
  bool ok = false;
  // The whole trimmed part must be a number: " 5 " gives 5, while "5b" or a value too large for
  // long long gives 0.
  const long long v = part.trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

}  // namespace

TUpdateInfo ParseInfoTags(const QStringList& lines, const TmxTagInfo& tags) {
  TUpdateInfo info;
  for (const QString& line : lines) {
    // The upper-case copy serves only to find positions; names and values are cut from the line
    // itself and keep their case.
    const QString upper = line.toUpper();
    const qsizetype meta = upper.indexOf(QLatin1String("META NAME"));
    if (meta < 0) continue;
    // 11 skips the 9 characters of META NAME plus the equals sign and the opening quote; the 9
    // below skips CONTENT= and its quote.
    const QString name = QuotedFrom(line, meta + 11);
    const qsizetype content = upper.indexOf(QLatin1String("CONTENT="));
    if (content < 0) continue;
    const QString value = QuotedFrom(line, content + 9);
    if (name == tags.ProductName)
      info.ProductName = value;
    else if (name == tags.ClientFileName)
      info.ClientFileName = value;
    else if (name == tags.Version)
      info.Version = value;
    else if (name == tags.Author)
      info.Author = value;
    else if (name == tags.Email)
      info.Email = value;
    else if (name == tags.Download)
      info.Download = value;
    else if (name == tags.Redirection)
      info.Redirection = value;
    else if (name == tags.RunParameters)
      info.RunParameters = value;
    else if (name == tags.VerDate) {
      bool ok = false;
      const int n = value.trimmed().toInt(&ok);
      // 20240315 splits into 20240315 / 10000 = 2024, 202403 % 100 = 3 and 20240315 % 100 = 15.
      const QDate date = ok && n > 0 ? QDate(n / 10000, n / 100 % 100, n % 100) : QDate();
      info.VerDate = date.isValid() ? date : QDate();
    }
  }
  return info;
}

bool IsNewerVersion(const QString& pageVersion, const QString& current, TmxVersionFormat format) {
  switch (format) {
    case vfString:
      // Character order, not numeric order: "5.10" is not newer than "5.9" here, because '1' sorts
      // before '9'.
      return pageVersion > current;
    case vfNumber: {
      bool okPage = false, okCurrent = false;
      const double p = pageVersion.trimmed().toDouble(&okPage);
      const double c = current.trimmed().toDouble(&okCurrent);
      return okPage && okCurrent && p > c;
    }
    case vfStandard:
      break;
  }
  QString c = current, p = pageVersion;
  // Each round takes one part of the running version; a version has at most as many rounds as
  // it has characters.
  for (qsizetype round = 0; round <= current.size(); ++round) {
    const qsizetype cDot = c.indexOf(QLatin1Char('.'));
    const qsizetype pDot = p.indexOf(QLatin1Char('.'));
    const long long a = PartValue(cDot < 0 ? c : c.left(cDot));
    const long long b = PartValue(pDot < 0 ? p : p.left(pDot));
    // The first differing part decides: page "5.10" against running "5.9" compares 10 with 9 and
    // is newer.
    if (b > a) return true;
    if (b < a) return false;
    // The running version has no parts left and all of them were equal, so page "5.2.1" does not
    // count as newer than running "5.2".
    if (cDot < 0) return false;
    c = c.mid(cDot + 1);
    if (pDot >= 0) p = p.mid(pDot + 1);
  }
  return false;
}

QString UpdatePageAddress(const QString& typed) {
  if (typed.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0 ||
      typed.left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0)
    return typed;
  return QStringLiteral("http://") + typed;
}

QString PlainClientFileName(const QString& name) {
  // With neither separator present both searches give -1, and mid(0) below keeps the whole name.
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  const QString plain = name.mid(cut + 1).trimmed();
  if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String("..")) return {};
  return plain;
}

bool PageRenderable(const QByteArray& page, qsizetype maxBytes) {
  return html::PageWithinLimits(page, maxBytes);
}

QString PageTextWithoutMarkup(const QByteArray& page, qsizetype maxChars) {
  static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
  static const QRegularExpression blankLines(QStringLiteral("\\n\\s*\\n\\s*(\\n\\s*)+"));
  // A UTF-8 character takes at most 4 bytes, so this many bytes are enough for maxChars characters
  // without decoding a huge page. The cut comes before the markup is removed, so the result can be
  // shorter than maxChars.
  QString text = QString::fromUtf8(page.left(maxChars * 4)).left(maxChars);
  // A tag becomes a space so that the words around it stay apart: "a<br>b" gives "a b". This must
  // precede the blank-line step, since lines holding nothing but tags become blank here.
  text.replace(markup, QStringLiteral(" "));
  text.replace(blankLines, QStringLiteral("\n\n"));
  return text.trimmed();
}

TmxWebUpdate::TmxWebUpdate() = default;

TmxWebUpdate::~TmxWebUpdate() { Abort(); }

void TmxWebUpdate::Abort() { FCancel.Cancel(); }

void TmxWebUpdate::DownloadError() {
  if (OnDownloadError) OnDownloadError();
}

bool TmxWebUpdate::CheckForUpdate() {
  // Handlers run during a check and may call this again; a nested run would replace the FCancel
  // and FInfo the outer one is still using.
  if (FBusy) return false;
  FBusy = true;
  // A fresh token, so an Abort from before this check does not cancel it, while one from
  // OnBeforeGetInfo onwards does.
  FCancel = http::CancelToken();
  FDownloadedFile.clear();
  FFileError.clear();
  // Clears FBusy on each return path below, and also when a handler throws.
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{FBusy};

  if (OnBeforeGetInfo) OnBeforeGetInfo();
  bool ok = GetInfo();
  if (OnAfterGetInfo) OnAfterGetInfo();
  // A page that arrived but names no product or version counts as a failed check. GetInfo has
  // already reported its own failures, so they are not reported twice.
  if (ok && (FInfo.ProductName.isEmpty() || FInfo.Version.isEmpty())) {
    DownloadError();
    ok = false;
  }
  if (!ok) return true;
  if (!IsNewerVersion(FInfo.Version, Version, VersionFormat)) {
    if (OnNoUpdateFound) OnNoUpdateFound();
    return true;
  }
  bool canUpdate = true;
  if (OnUpdateAvailable) OnUpdateAvailable(Version, FInfo.Version, canUpdate);
  if (!canUpdate || FCancel.IsCancelled()) return true;
  bool chosen = true;
  if (ShowInfoWindow) chosen = ShowInfoWindow(FPageAddress, FPage);
  if (OnAfterShowInfo) OnAfterShowInfo(chosen);
  if (!chosen || FCancel.IsCancelled()) return true;
  // The download runs whatever the options say; uoRunUpdate decides only whether OnUpdateReady is
  // told about it.
  if (DownloadUpdate() && (Options & uoRunUpdate) && OnUpdateReady)
    OnUpdateReady(FDownloadedFile, FInfo.RunParameters);
  return true;
}

bool TmxWebUpdate::GetInfo() {
  FPageAddress = UpdatePageAddress(URL);
  for (int hops = 0;; ++hops) {
    // Cleared before each fetch, so a failed hop leaves no tags from the page before it.
    FInfo = TUpdateInfo();
    if (!HttpGet(FPageAddress, QString(), &FPage)) return false;
    FInfo = ParseInfoTags(QString::fromUtf8(FPage).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))),
                          TagInfo);
    if (FInfo.Redirection.isEmpty()) return true;
    // With MaxRedirections 5, hops 0 to 4 are followed and a redirection on the sixth page is the
    // failure.
    if (hops >= MaxRedirections) {
      DownloadError();
      return false;
    }
    FPageAddress = UpdatePageAddress(FInfo.Redirection);
  }
}

bool TmxWebUpdate::DownloadUpdate() {
  const QString plain = PlainClientFileName(FInfo.ClientFileName);
  QString file = plain.isEmpty() ? QString() : QDir(DownloadFolder).filePath(plain);
  // The handler may replace the name, or supply one where the page gave none; what it sets is used
  // as it stands.
  if (OnGetClientFileName) OnGetClientFileName(file);
  if (file.isEmpty() || FInfo.Download.isEmpty()) {
    DownloadError();
    return false;
  }
  if (QFileInfo::exists(file)) {
    bool overwrite = (Options & uoOverwrite) != 0;
    if (OnClientFileExists) OnClientFileExists(file, overwrite);
    if (!overwrite) {
      DownloadError();
      return false;
    }
  }
  if (OnBeforeDownload) OnBeforeDownload(file);
  const bool ok = HttpGet(UpdatePageAddress(FInfo.Download), file, nullptr);
  // Called after a failed transfer too, and before FDownloadedFile is set, so a handler cannot yet
  // read the result from DownloadedFile().
  if (OnAfterDownload) OnAfterDownload(file);
  if (ok) FDownloadedFile = file;
  return ok;
}

// An empty file selects page mode, where page must not be null; otherwise page is unused. The mode
// also picks the time and size limits.
bool TmxWebUpdate::HttpGet(const QString& url, const QString& file, QByteArray* page) {
  http::Request request;
  request.url = url;
  request.userAgent = QStringLiteral("TmxWebUpdate");
  request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*")});
  request.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")});
  request.http10 = true;
  request.connectTimeoutMs = ConnectTimeoutMs;
  request.readTimeoutMs = ReadTimeoutMs;
  request.totalTimeoutMs = file.isEmpty() ? PageTimeoutMs : DownloadTimeoutMs;
  request.maxBodyBytes = file.isEmpty() ? MaxPageBytes : MaxDownloadBytes;
  // Each request carries the full allowance for server redirects, separate from the tag hops
  // GetInfo counts.
  request.maxRedirects = MaxRedirections;
  request.proxy = Proxy;

  // A download goes to a file of its own beside the target, which replaces the target only
  // once it is complete; anything less is removed.
  QFile part(file + QStringLiteral(".part"));
  FReceived = 0;
  FAnnounced = 0;
  if (!file.isEmpty()) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      FFileError = part.errorString();
      DownloadError();
      return false;
    }
    request.bodySink = [this, &part](const char* data, qint64 size, qint64 announced) {
      FAnnounced = announced > 0 ? announced : 0;
      // Written through at once, so that a full disk ends the transfer when it happens.
      if (part.write(data, size) != size || !part.flush()) return false;
      FReceived += size;
      return true;
    };
  }
  QTimer progress;
  if (!file.isEmpty() && OnDownload) {
    QObject::connect(&progress, &QTimer::timeout, [this] { OnDownload(FAnnounced, FReceived); });
    progress.start(100);
  }
  const http::Result result = http::GetWhileResponsive(request, FCancel);
  progress.stop();

  bool ok = result.ok();
  if (file.isEmpty()) {
    ok = ok && !result.body.isEmpty();
    // Written only on success, so after a failure FPage still holds the page fetched before.
    if (ok) *page = result.body;
  } else {
    // Picks up a write error left by bodySink, so that FileError() can tell a disk problem from a
    // network one.
    if (part.error() != QFileDevice::NoError || !part.flush()) FFileError = part.errorString();
    ok = ok && FFileError.isEmpty();
    // Without an announced length, or short of it, the download is incomplete.
    ok = ok && FAnnounced > 0 && FReceived == FAnnounced;
    part.close();
    if (ok) {
      // The timer may have last fired before the final bytes came, so this reports the finished
      // total.
      if (OnDownload) OnDownload(FAnnounced, FReceived);
      // QFile::rename does not overwrite an existing file, so the old target has to go first.
      QFile::remove(file);
      ok = part.rename(file);
      if (!ok) FFileError = part.errorString();
      if (ok)
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    if (!ok) part.remove();
  }
  // A cancelled transfer ends without an error report; other failures that reach this point are
  // reported once, here.
  if (!ok && result.outcome != http::Outcome::Cancelled) DownloadError();
  return ok;
}
