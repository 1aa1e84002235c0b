#pragma once
#include "tests/support/test_support.h"
// Helpers of the disc tests: a drive with a fixed table of contents, a cue image on disk,
// and a CDDB server on 127.0.0.1.
#include "disc/cddb.h"
#include "platform/cdaudio/cd_audio_device.h"
#include "tests/loopback/loopback_http_server.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace disctest {

// A drive that always holds the given disc.
class FixedDisc : public cdaudio::CdAudioDevice {
 public:
  explicit FixedDisc(cdaudio::DiscToc toc) : toc_(std::move(toc)) {}

 protected:
  bool ReadDisc(const QString&, cdaudio::DiscToc* toc, QString*) override {
    *toc = toc_;
    return true;
  }

 private:
  cdaudio::DiscToc toc_;
};

cdaudio::DiscToc AudioToc(const QList<int>& starts, int leadOut);

// The three tracks at 0:02:00, 3:10:20 and 7:00:00, the last one 3:59:74 long.
cdaudio::DiscToc ThreeTrackExample();
CddbSession::DeviceFactory FixedDrive(const cdaudio::DiscToc& toc);

// The disc image of three audio tracks (tests/support).
using testsupport::WriteThreeTrackCue;

// Answers of a CDDB server, by request.
struct CddbScript {
  std::function<loopback::Answer()> query;
  std::function<loopback::Answer()> read;
};
loopback::Answer Body(const QByteArray& body);
extern const QByteArray kEntryReply;  // a 210 read reply with joined titles

// Every request whose target holds "cmd=cddb+query" gets script.query, "cmd=cddb+read"
// script.read; anything else 404.
loopback::LoopbackHttpServer::Handler CddbHandler(CddbScript script);

}  // namespace disctest
