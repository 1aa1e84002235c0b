#pragma once
// The CDDB lookup of an audio CD without any window: table of contents, query, choice among
// several albums, read, and the parsed entry. The lookup window drives it and shows its
// progress; tests drive it directly.
#include "core/settings/setting_table.h"
#include "disc/cd_audio.h"
#include "platform/http/http_client.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The settings a lookup reads: "CDDrive", "Server", "UseProxy", "ProxyServer", "ProxyPort".
struct CddbSettings {
  QString drive;                                 // a device node or a disc image
  QString server = settings::Server::Default();  // host, optionally host:port
  http::Proxy proxy;  // the proxy of the settings; none: straight to the server
};

// The request headers every CDDB request carries.
inline constexpr char kCddbUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr char kCddbAccept[] = "text/html, */*";
inline constexpr char kCddbContentType[] = "text/html";

// The entry's "Artist / Album" title and track titles. DTITLE lines are joined, as are the
// pieces of a title continued over several TTITLE lines of the same number; the title is
// split at its first " / " (both parts stay empty without one).
void ParseCDDBEntry(const QString& text, QString& artist, QString& album, QStringList& tracks);

// A reply's text: ISO-8859-1 as the protocol level asks for, with only a trailing line end
// removed.
QString DecodeCddbReply(const QByteArray& body);

// The match lines of a "210"/"211" query reply, offered to the user: every line after the
// status line, without the closing "." line.
QStringList AlbumChoices(const QString& reply);

// Category and disc id from the start of a match line ("rock 7a0b3c0d Artist / Album");
// false when the line holds no category or no disc id, or when either is not in the
// protocol's form (a category of letters, digits, '-' and '_'; a disc id of eight hexadecimal
// digits), since both are passed to the server in the read request.
bool ParseMatchLine(const QString& line, QString& category, QString& discId);

class CddbSession {
 public:
  enum class Stage { FindingAlbum, ReadingData };
  enum class Outcome {
    Found,            // artist, album and tracks are set
    Cancelled,        // the user cancelled; nothing to report
    DiscUnreadable,   // the drive holds no readable disc (detail: why)
    NetworkError,     // no answer, an HTTP error, a time-out or an oversized reply (detail: why)
    NoMatch,          // the query found no album, or answered with an unexpected code
    ChoiceCancelled,  // several albums matched and the user chose none
    BadReply,         // a match without a valid category or disc id (detail: the line)
    ReadFailed,       // the read request did not return an entry
  };
  struct Result {
    Outcome outcome = Outcome::Cancelled;
    QString detail;
    QString artist, album;
    QStringList tracks;
    // What a successful lookup hands to the caller: artist " / " album, then one line per track.
    QStringList Lines() const;
  };

  using Getter = std::function<http::Result(const http::Request&, const http::CancelToken&)>;
  using Chooser = std::function<QString(const QString& reply)>;  // empty: no choice
  using DeviceFactory = std::function<std::unique_ptr<cdaudio::CdAudioDevice>()>;

  struct Hooks {
    std::function<void(Stage)> stage;                 // a new step starts
    std::function<void(const QString&)> reply;        // a server reply arrived
    Chooser choose;                                   // required for several matches
    Getter get;                                       // default: http::GetWhileResponsive
    DeviceFactory device;                             // default: the libcdio device
  };

  // The request of one CDDB address: HTTP/1.0, the headers above, the proxy when one is set,
  // time-outs and a size cap.
  static http::Request MakeRequest(const QString& url, const CddbSettings& settings);

  // Runs the whole lookup; the drive is closed again before it returns.
  static Result Run(const CddbSettings& settings, const Hooks& hooks, const http::CancelToken& cancel);
};
