#include "disc/cddb.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace {

constexpr int kMaxPiece = 1024;  // longest piece of a title taken from one line

QStringList SplitLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return lines;
}

QString TitleNumber(const QString& line) {
  // "TTITLE12=..." -> "12"; compared as text, so a malformed number cannot fail.
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? line.mid(6) : line.mid(6, eq - 6);
}

QString ValueOf(const QString& line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.mid(eq + 1, kMaxPiece);
}

bool IsError(const http::Result& r) { return !r.ok(); }

// Runs work on a worker thread while the user-interface thread keeps processing its events
// (a drive can take seconds to spin up); on any other thread it simply runs work.
void RunWhileResponsive(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    work();
    return;
  }
  QEventLoop loop;
  std::unique_ptr<QThread> worker(QThread::create(work));
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  worker->start();
  loop.exec();
  worker->wait();
}

}  // namespace

void ParseCDDBEntry(const QString& text, QString& artist, QString& album, QStringList& tracks) {
  artist.clear();
  album.clear();
  tracks.clear();
  const QStringList lines = SplitLines(text);

  QString title;
  qsizetype lastTitleLine = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(QLatin1String("DTITLE="))) {
      title += lines[i].mid(7, kMaxPiece);
      lastTitleLine = i;
    } else if (lastTitleLine >= 0) {
      break;
    }
  }
  const qsizetype slash = title.indexOf(QLatin1String(" / "));
  if (slash >= 0) {
    artist = title.left(slash);
    album = title.mid(slash + 3, kMaxPiece);
  }

  // Track titles follow the disc's keys; entries of newer protocol levels put DYEAR and
  // DGENRE between the title and the tracks, so other keys before the first TTITLE are passed.
  qsizetype i = lastTitleLine + 1;
  while (i < lines.size() && !lines[i].startsWith(QLatin1String("TTITLE"))) ++i;
  QString previous;
  for (; i < lines.size() && lines[i].startsWith(QLatin1String("TTITLE")); ++i) {
    const QString number = TitleNumber(lines[i]);
    if (!tracks.isEmpty() && number == previous) {
      tracks.last() += ValueOf(lines[i]);
    } else {
      if (tracks.size() >= cdaudio::kMaxTracks) break;
      tracks.append(ValueOf(lines[i]));
    }
    previous = number;
  }
}

QString DecodeCddbReply(const QByteArray& body) {
  QString text = QString::fromLatin1(body);
  if (text.endsWith(QLatin1String("\r\n")))
    text.chop(2);
  else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
    text.chop(1);
  return text;
}

QStringList AlbumChoices(const QString& reply) {
  QStringList lines = SplitLines(reply);
  if (!lines.isEmpty()) lines.removeFirst();
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  if (!lines.isEmpty() && lines.last() == QLatin1String(".")) lines.removeLast();
  lines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
  return lines;
}

namespace {

constexpr qsizetype kMaxCategory = 64;
constexpr qsizetype kShownReplyLine = 200;  // longest part of a bad reply a message quotes

// A category is one word of letters, digits, '-' and '_'; it goes into the read request as it
// stands, so nothing else may pass.
bool IsCategory(QStringView word) {
  if (word.isEmpty() || word.size() > kMaxCategory) return false;
  for (const QChar c : word) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                    u == '-' || u == '_';
    if (!ok) return false;
  }
  return true;
}

// A disc id is eight hexadecimal digits.
bool IsDiscId(QStringView word) {
  if (word.size() != 8) return false;
  for (const QChar c : word) {
    const char16_t u = c.unicode();
    const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool ParseMatchLine(const QString& line, QString& category, QString& discId) {
  category.clear();
  discId.clear();
  const qsizetype blank = line.indexOf(QLatin1Char(' '));
  if (blank <= 0) return false;
  const QString rest = line.mid(blank + 1);
  const qsizetype next = rest.indexOf(QLatin1Char(' '));
  // A disc id at the very end of the line is taken whole.
  const QString id = next < 0 ? rest : rest.left(next);
  const QString word = line.left(blank);
  // Both go into the next request unencoded: a reply whose words are not the protocol's is
  // refused rather than passed on to the server.
  if (!IsCategory(word) || !IsDiscId(id)) return false;
  category = word;
  discId = id;
  return true;
}

QStringList CddbSession::Result::Lines() const {
  QStringList lines;
  lines.append(artist + QStringLiteral(" / ") + album);
  lines.append(tracks);
  return lines;
}

http::Request CddbSession::MakeRequest(const QString& url, const CddbSettings& settings) {
  http::Request r;
  r.url = url;
  r.http10 = true;
  r.userAgent = QString::fromLatin1(kCddbUserAgent);
  r.headers = {{"Content-Type", kCddbContentType}, {"Accept", kCddbAccept}};
  r.proxy = settings.proxy;
  r.connectTimeoutMs = 15000;
  r.readTimeoutMs = 30000;
  r.maxBodyBytes = 1 << 20;
  return r;
}

CddbSession::Result CddbSession::Run(const CddbSettings& settings, const Hooks& hooks,
                                     const http::CancelToken& cancel) {
  Result result;
  auto finish = [&result](Outcome outcome, const QString& detail = QString()) {
    result.outcome = outcome;
    result.detail = detail;
    return result;
  };
  const Getter get = hooks.get ? hooks.get : Getter(&http::GetWhileResponsive);
  auto tell = [&hooks](Stage s) { if (hooks.stage) hooks.stage(s); };
  auto show = [&hooks](const QString& reply) { if (hooks.reply) hooks.reply(reply); };

  CdAudio cd(hooks.device ? hooks.device() : nullptr);
  TTOC toc;
  bool tocRead = false;
  RunWhileResponsive([&] { tocRead = cd.ReadTOC(settings.drive, toc); });
  if (cancel.IsCancelled()) return finish(Outcome::Cancelled);
  if (!tocRead) return finish(Outcome::DiscUnreadable, cd.LastError());
  if (cancel.IsCancelled()) return finish(Outcome::Cancelled);

  // Query.
  tell(Stage::FindingAlbum);
  const QString queryUrl = cd.CDDBQueryURL(settings.server);
  cd.CloseCDAudio();  // everything needed of the disc is in the address now
  const http::Result query = get(MakeRequest(queryUrl, settings), cancel);
  if (query.outcome == http::Outcome::Cancelled || cancel.IsCancelled()) return finish(Outcome::Cancelled);
  if (IsError(query)) return finish(Outcome::NetworkError, query.errorText);
  const QString queryReply = DecodeCddbReply(query.body);
  show(queryReply);

  QString category, discId;
  if (queryReply.startsWith(QLatin1String("200"))) {
    const QString firstLine = SplitLines(queryReply).value(0);
    if (!ParseMatchLine(firstLine.mid(4), category, discId))
      return finish(Outcome::BadReply, firstLine.left(kShownReplyLine));
  } else if (queryReply.startsWith(QLatin1String("211")) || queryReply.startsWith(QLatin1String("210"))) {
    const QString chosen = hooks.choose ? hooks.choose(queryReply) : QString();
    if (cancel.IsCancelled()) return finish(Outcome::Cancelled);
    if (chosen.isEmpty()) return finish(Outcome::ChoiceCancelled);
    if (!ParseMatchLine(chosen, category, discId))
      return finish(Outcome::BadReply, chosen.left(kShownReplyLine));
  } else {
    return finish(Outcome::NoMatch, SplitLines(queryReply).value(0));
  }
  if (cancel.IsCancelled()) return finish(Outcome::Cancelled);

  // Read.
  tell(Stage::ReadingData);
  const http::Result read = get(MakeRequest(CDDBReadURL(settings.server, category, discId), settings), cancel);
  if (read.outcome == http::Outcome::Cancelled || cancel.IsCancelled()) return finish(Outcome::Cancelled);
  if (IsError(read)) return finish(Outcome::NetworkError, read.errorText);
  const QString entry = DecodeCddbReply(read.body);
  show(entry);
  // Only a "210" reply carries the entry; anything else (401 not found, 402 server error,
  // an empty answer) is a failed read, never an empty album.
  if (!entry.startsWith(QLatin1String("210")))
    return finish(Outcome::ReadFailed, SplitLines(entry).value(0));
  ParseCDDBEntry(entry, result.artist, result.album, result.tracks);
  return finish(Outcome::Found);
}
