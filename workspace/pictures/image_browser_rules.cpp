/*
 * Sorts files by suffix, reads and writes capped text lists, and turns typed text into a web
 * address or a search. AcceptableEntry is the gate that loading, saving and both ways of adding an
 * entry pass through, so they agree on what a list may hold. The lists belong to the caller, who
 * passes them in and saves them with a separate call.
 */
#include "workspace/pictures/image_browser_rules.h"

#include <QFileInfo>
#include <QSet>
#include <QUrlQuery>

#include "core/settings/registry_center.h"
#include "platform/base/file_io.h"

namespace imgbrowse {

namespace {

// The picture formats the browser lists (lower case, no dot).
const QSet<QString>& PictureSuffixes() {
  static const QSet<QString> set = {
      QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
      QStringLiteral("pcx"), QStringLiteral("pcc"), QStringLiteral("tga"),  QStringLiteral("vst"),
      QStringLiteral("afi"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("ico"),
      QStringLiteral("wmf"), QStringLiteral("emf"), QStringLiteral("gif")};
  return set;
}

QString SuffixOf(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  // ".png" and "photo." give no suffix, while "a.b.PNG" gives "png".
  if (dot <= 0 || dot == name.size() - 1) return {};  // none, or a hidden file's leading dot
  return name.mid(dot + 1).toLower();
}

// CR and LF are control characters, so an accepted entry cannot split into two lines of a list
// file.
bool AcceptableEntry(const QString& entry) {
  if (entry.trimmed().isEmpty() || entry.size() > kMaxEntryChars) return false;
  for (QChar c : entry)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

}  // namespace

bool IsPictureFile(const QString& fileName) { return PictureSuffixes().contains(SuffixOf(fileName)); }

bool IsListedFile(const QString& fileName) {
  const QString suffix = SuffixOf(fileName);
  return suffix == QLatin1String("qmx") || PictureSuffixes().contains(suffix);
}

QStringList LoadList(const QString& fileName, bool unique) {
  QByteArray bytes;
  if (qfile::ReadRegularFile(fileName, kMaxListFileBytes, &bytes) != qfile::ReadStatus::Ok) return {};
  QStringList list;
  QSet<QString> seen;
  for (const QByteArray& rawLine : bytes.split('\n')) {
    QByteArray line = rawLine;
    // Splitting at LF leaves the CR of a CR LF ending on the line, and the control character check
    // would then drop the entry.
    if (line.endsWith('\r')) line.chop(1);
    const QString entry = QString::fromUtf8(line);
    // Equal means equal in case too here, unlike in AddToHistory.
    if (!AcceptableEntry(entry) || (unique && seen.contains(entry))) continue;
    seen.insert(entry);
    list << entry;
    if (list.size() >= kMaxListEntries) break;
  }
  return list;
}

bool SaveList(const QString& fileName, const QStringList& list) {
  QByteArray bytes;
  int written = 0;
  for (const QString& entry : list) {
    if (!AcceptableEntry(entry)) continue;
    bytes += entry.toUtf8();
    bytes += "\r\n";
    if (++written >= kMaxListEntries) break;
  }
  return qfile::WriteFileAtomically(fileName, bytes);
}

void AddToHistory(QStringList& history, const QString& text) {
  if (!AcceptableEntry(text)) return;
  // Walking from the end keeps removeAt from shifting entries that are still to be compared.
  for (qsizetype i = history.size() - 1; i >= 0; --i)
    if (history[i].compare(text, Qt::CaseInsensitive) == 0) history.removeAt(i);
  history.prepend(text);
  while (history.size() > kMaxListEntries) history.removeLast();
}

bool AddFavorite(QStringList& favorites, const QString& entry) {
  if (!AcceptableEntry(entry)) return false;
  if (favorites.size() >= kMaxListEntries) return false;
  favorites << entry;
  return true;
}

bool LooksLikeAddress(const QString& text) {
  return text.contains(QLatin1String("://")) || text.contains(u'.');
}

QUrl AddressUrl(const QString& text) { return QUrl::fromUserInput(text.trimmed()); }

QUrl SearchUrl(const QString& netHome, const QString& words) {
  QUrl home(netHome);
  // "about:blank" has no host and a file address has another scheme; both fall back to the default
  // site.
  if (home.host().isEmpty() || (home.scheme() != QLatin1String("https") && home.scheme() != QLatin1String("http")))
    home = QUrl(QString::fromLatin1(settings::kDefaultNetHome));
  QUrl url;
  url.setScheme(home.scheme());
  url.setHost(home.host());
  // QUrl gives -1 when the address names no port.
  if (home.port() != -1) url.setPort(home.port());
  url.setPath(QStringLiteral("/images"));
  // Every character outside the unreserved set is encoded, '+' and '&' among them.
  const QByteArray encoded = QUrl::toPercentEncoding(words.trimmed());
  // The words are already encoded, so "red & blue" must stay "q=red%20%26%20blue"; a bare '&'
  // would end the value.
  url.setQuery(QStringLiteral("q=") + QString::fromLatin1(encoded), QUrl::StrictMode);
  return url;
}

int StyleOfViewTag(int tag) {
  switch (tag) {
    case 1: return 2;
    case 2: return 0;
    case 3: return 3;
    default: return 4;
  }
}

// The inverse of StyleOfViewTag: tag 1 gives style 2, and style 2 gives tag 1. A change to one
// switch needs the same change in the other.
int ViewTagOfStyle(int style) {
  switch (style) {
    case 2: return 1;
    case 0: return 2;
    case 3: return 3;
    default: return 4;
  }
}

}  // namespace imgbrowse
