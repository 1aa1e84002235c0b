#pragma once
// Scanners: the devices that SANE offers, and one page acquired from one of them with a
// resolution, a colour mode and an area. Every failure is an EScanError with a plain message;
// what a device sends is checked (row sizes, page size caps) before it is used.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <stdexcept>

namespace scanner {

class EScanError : public std::runtime_error {
 public:
  explicit EScanError(const std::string& what) : std::runtime_error(what) {}
};

struct TScanDevice {
  QString Name;    // what Acquire takes
  QString Vendor;
  QString Model;
  QString Type;    // "flatbed scanner", ...
  // "Vendor Model" for lists.
  QString Title() const;
};

enum class TScanMode { Color, Gray, LineArt };

struct TScanRequest {
  QString Device;           // a TScanDevice's Name; empty: the first device
  int Resolution = 300;     // dots per inch; the device's nearest is used
  TScanMode Mode = TScanMode::Color;
  QRectF AreaMm;            // millimetres from the glass's corner; empty: the whole glass
  // Polled while the page comes in; true stops the scan (Acquire then throws EScanCancelled).
  std::function<bool()> Cancelled;
  // Told how much of the page has come in, 0..100, while it comes in (on the scanning thread);
  // not told when the scanner does not say how long the page is.
  std::function<void(int percent)> Progress;
};

class EScanCancelled : public EScanError {
 public:
  EScanCancelled() : EScanError("The scan was cancelled") {}
};

// A page: a 24-bit picture (Format_BGR888) and the resolution it was scanned at.
struct TScannedImage {
  QImage Image;
  double XDpi = 0, YDpi = 0;
};

// The devices SANE finds (local ones only: network scanners are not asked for).
QList<TScanDevice> ListDevices();
// Scans one page. Throws EScanError (EScanCancelled when Cancelled answered true).
TScannedImage Acquire(const TScanRequest& request);

// Gives SANE up at the end of the program (it is started on first use and kept). SANE's
// backend loader does not find its backends again after this in the same process.
void Shutdown();

}  // namespace scanner
