/*
 * Builds what the disc tests share: the application object, tables of contents, a device factory
 * around a fixed one, and a request handler that plays a CDDB server from a script.
 */
#include "tests/disc/disc_test_support.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QFile>

// The disc windows need Qt Widgets.
QCoreApplication* testsupport::CreateTestApplication(int& argc, char** argv) {
  return new QApplication(argc, argv);
}

namespace disctest {

cdaudio::DiscToc AudioToc(const QList<int>& starts, int leadOut) {
  cdaudio::DiscToc toc;
  toc.trackStarts = starts;
  toc.audioTracks = QList<bool>(starts.size(), true);
  toc.leadOut = leadOut;
  return toc;
}

// The last frame decides the length: 31500 + 17999 + 1 = 49500 frames are exactly 660 seconds,
// while 49499 would round down to 659 and change the disc id the session tests expect.
cdaudio::DiscToc ThreeTrackExample() {
  // 3:59:74 is 17999 frames: the lead-out is one frame after position + length.
  return AudioToc({150, 14270, 31500}, 31500 + 17999 + 1);
}

CddbSession::DeviceFactory FixedDrive(const cdaudio::DiscToc& toc) {
  // The contents are captured by value, so the factory stays valid after the argument is gone, and
  // each call makes a new device.
  return [toc] { return std::make_unique<FixedDisc>(toc); };
}


loopback::Answer Body(const QByteArray& body) { return loopback::HttpAnswer(body); }

const QByteArray kEntryReply =
    "210 rock 7a0b3c0d CD database entry follows (until terminating `.')\r\n"
    "# xmcd\r\n#\r\nDISCID=7a0b3c0d\r\n"
    "DTITLE=Some Artist / Some\r\nDTITLE= Album\r\n"
    "TTITLE0=Intro\r\nTTITLE1=A very long\r\nTTITLE1= title\r\nTTITLE2=End\r\n"
    "EXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\nPLAYORDER=\r\n.\r\n";

loopback::LoopbackHttpServer::Handler CddbHandler(CddbScript script) {
  return [script](const loopback::RecordedRequest& r) {
    // A script entry left null falls through to the 404 below.
    if (r.target.contains("cmd=cddb+query") && script.query) return script.query();
    if (r.target.contains("cmd=cddb+read") && script.read) return script.read();
    return loopback::HttpAnswer("", 404, "Not Found");
  };
}

}  // namespace disctest
