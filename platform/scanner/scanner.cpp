/*
 * Drives a scanner through SANE: lists devices, sets up one of them, reads its page in chunks and
 * builds a BGR picture. Acquire sets mode, resolution and area in that order, then loops over the
 * frames the device sends. RowAssembler cuts each frame's bytes into rows and converts them,
 * either to whole pixels or to one plane per colour, and the planes are merged at the end. One
 * mutex and one started flag are shared by the public calls that talk to SANE. Failures are
 * thrown, and the Handle then cancels and closes the device as the stack unwinds.
 */
#include "platform/scanner/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QMutex>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/imaging/dib_graphic.h"

namespace scanner {

namespace {

// Serialises the use of SANE. The mutex is not recursive, so code that holds it must not call
// ListDevices, Acquire or Shutdown.
QMutex& Lock() {
  static QMutex mutex;
  return mutex;
}
// Read and written only with Lock() held.
bool g_started = false;

// The caller holds Lock(). When sane_init fails the flag stays false, so the next call tries
// again.
void Start() {
  if (g_started) return;
  SANE_Int version = 0;
  const SANE_Status status = sane_init(&version, nullptr);
  if (status != SANE_STATUS_GOOD)
    throw EScanError(std::string("The scanner library cannot start: ") + sane_strstatus(status));
  g_started = true;
}

[[noreturn]] void Fail(const char* what, SANE_Status status) {
  throw EScanError(std::string(what) + ": " + sane_strstatus(status));
}

QString Str(SANE_String_Const s) { return s != nullptr ? QString::fromUtf8(s) : QString(); }

// Owns one open device. It cannot be copied, since two owners would close the same handle twice.
class Handle {
 public:
  explicit Handle(const QString& name) {
    const QByteArray n = name.toUtf8();
    const SANE_Status status = sane_open(n.constData(), &h_);
    // Throwing here leaves the object unconstructed, so the destructor does not run and no
    // unopened handle is closed.
    if (status != SANE_STATUS_GOOD) Fail("The scanner cannot be opened", status);
  }
  ~Handle() {
    // A scan that was started has to be cancelled before the device is closed, also after a normal
    // end of the page.
    if (started_) sane_cancel(h_);
    sane_close(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  SANE_Handle get() const { return h_; }
  void MarkStarted() { started_ = true; }

 private:
  SANE_Handle h_ = nullptr;
  bool started_ = false;
};

// The option of a name, its index; -1 when the device has none or it is inactive.
int FindOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor** found) {
  // Option 0 holds the number of options, so the search starts at 1 and ends at the first index
  // without a descriptor.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (d == nullptr) return -1;
    if (d->name != nullptr && std::strcmp(d->name, name) == 0) {
      // An option that software cannot set counts as absent too, so callers need no check of their
      // own before setting it.
      if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return -1;
      *found = d;
      return i;
    }
  }
}

// The allowed number nearest to v under the option's constraint (in the option's own units).
double Nearest(const SANE_Option_Descriptor* d, double v) {
  // Fixed-point options carry 16.16 numbers in a word; both kinds are compared as doubles.
  auto value = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range != nullptr) {
    const SANE_Range* r = d->constraint.range;
    v = std::clamp(v, value(r->min), value(r->max));
    if (r->quant != 0) {
      const double q = value(r->quant);
      // Steps count from the minimum, not from zero. With min 50, quant 50 and v 310, 260 / 50
      // rounds to 5 and gives 300.
      if (q > 0) v = value(r->min) + std::round((v - value(r->min)) / q) * q;
    }
    // Rounding up can pass a maximum that lies off the step grid: min 0, max 230, quant 50 turns
    // 230 into 250, which is brought back to 230.
    return std::clamp(v, value(r->min), value(r->max));
  }
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list != nullptr) {
    const SANE_Word* list = d->constraint.word_list;
    // The first word of a SANE word list is the count; the values follow from index 1.
    const int n = list[0];
    double best = v, bestDistance = -1;
    for (int i = 1; i <= n; ++i) {
      const double c = value(list[i]);
      // The strict comparison lets the earlier entry win a tie. An empty list leaves v as it was.
      if (bestDistance < 0 || std::fabs(c - v) < bestDistance) {
        best = c;
        bestDistance = std::fabs(c - v);
      }
    }
    return best;
  }
  return v;
}

// Sets a number option (nearest allowed value); returns the value the device took, or v when
// it has no such option.
double SetNumber(SANE_Handle h, const char* name, double v) {
  const SANE_Option_Descriptor* d = nullptr;
  const int i = FindOption(h, name, &d);
  // Only options of exactly one word pass, because SANE reads and writes the option's whole size
  // through the pointer to w.
  if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
      d->size != SANE_Int(sizeof(SANE_Word)))
    return v;
  v = Nearest(d, v);
  SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
  SANE_Int info = 0;
  SANE_Status status = sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, &info);
  if (status != SANE_STATUS_GOOD) Fail("The scanner refuses a setting", status);
  // A device may round what it is given, so the value is read back. If that fails, the value sent
  // is the best one known.
  status = sane_control_option(h, i, SANE_ACTION_GET_VALUE, &w, nullptr);
  if (status != SANE_STATUS_GOOD) return v;
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

// The range of a number option in its own units; false without one.
bool RangeOf(SANE_Handle h, const char* name, double& lo, double& hi, SANE_Unit& unit) {
  const SANE_Option_Descriptor* d = nullptr;
  if (FindOption(h, name, &d) < 0 || d->constraint_type != SANE_CONSTRAINT_RANGE ||
      d->constraint.range == nullptr)
    return false;
  auto value = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
  lo = value(d->constraint.range->min);
  hi = value(d->constraint.range->max);
  unit = d->unit;
  return true;
}

// A device without a settable mode option keeps its own mode; Acquire copes with either grey or
// colour frames.
void SetMode(SANE_Handle h, TScanMode mode) {
  const SANE_Option_Descriptor* d = nullptr;
  const int i = FindOption(h, SANE_NAME_SCAN_MODE, &d);
  if (i < 0 || d->type != SANE_TYPE_STRING || d->size <= 0) return;
  const char* wanted = mode == TScanMode::Color  ? SANE_VALUE_SCAN_MODE_COLOR
                       : mode == TScanMode::Gray ? SANE_VALUE_SCAN_MODE_GRAY
                                                 : SANE_VALUE_SCAN_MODE_LINEART;
  QByteArray value(wanted);
  if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list != nullptr) {
    bool offered = false;
    for (const SANE_String_Const* s = d->constraint.string_list; *s != nullptr; ++s)
      if (qstricmp(*s, wanted) == 0) {
        value = QByteArray(*s);
        offered = true;
      }
    if (!offered) throw EScanError(std::string("The scanner has no mode \"") + wanted + "\"");
  }
  // The buffer covers the option's full declared size, which the backend may access, and at least
  // the text with its terminating zero.
  std::vector<char> buf(size_t(std::max<SANE_Int>(d->size, SANE_Int(value.size() + 1))), '\0');
  std::memcpy(buf.data(), value.constData(), size_t(value.size()));
  SANE_Int info = 0;
  const SANE_Status status = sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), &info);
  if (status != SANE_STATUS_GOOD) Fail("The scanner refuses the colour mode", status);
}

// Needs the resolution the device took, because some devices measure the area in pixels. An edge
// without a range is left at the device's setting.
void SetArea(SANE_Handle h, const QRectF& mm, double dpi) {
  struct Edge {
    const char* name;
    double wanted;
    bool low;
  };
  const Edge edges[] = {{SANE_NAME_SCAN_TL_X, mm.left(), true}, {SANE_NAME_SCAN_TL_Y, mm.top(), true},
                        {SANE_NAME_SCAN_BR_X, mm.right(), false},
                        {SANE_NAME_SCAN_BR_Y, mm.bottom(), false}};
  for (const Edge& e : edges) {
    double lo = 0, hi = 0;
    SANE_Unit unit = SANE_UNIT_MM;
    if (!RangeOf(h, e.name, lo, hi, unit)) continue;
    // An empty area opens each edge to its limit: the low end for top and left, the high end for
    // bottom and right.
    double v = mm.isEmpty() ? (e.low ? lo : hi) : e.wanted;
    // Millimetres to pixels: 25.4 mm at 300 dpi becomes 300.
    if (!mm.isEmpty() && unit == SANE_UNIT_PIXEL) v = v / 25.4 * dpi;
    SetNumber(h, e.name, v);
  }
}

// Rows of a page as they arrive, turned into 24-bit rows (or one channel of them).
class RowAssembler {
 public:
  // Checks the frame's description before any byte is stored. The output vector is held by
  // reference and must outlive this object.
  RowAssembler(const SANE_Parameters& p, std::vector<uint8_t>& out, int channel)
      : p_(p), out_(out), channel_(channel) {
    const int64_t ppl = p.pixels_per_line;
    const int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
      throw EScanError("The scanner sends a bit depth this program cannot read");
    if (p.format == SANE_FRAME_RGB && p.depth == 1)
      throw EScanError("The scanner sends a bit depth this program cannot read");
    // Bytes the samples need, rounded up: 10 one-bit pixels take (10 + 7) / 8 = 2. The 64-bit
    // width keeps the product from overflowing. Rows may be longer through padding, up to 4096
    // bytes.
    const int64_t need = (ppl * samples * p.depth + 7) / 8;
    if (ppl <= 0 || ppl > imaging::kMaxSide || p.bytes_per_line < need ||
        p.bytes_per_line > need + 4096 || (p.lines > imaging::kMaxSide) ||
        (p.lines > 0 && !imaging::SizeAllowed(ppl, p.lines)))
      throw EScanError("The scanner describes its page wrongly");
    row_.reserve(size_t(p.bytes_per_line));
  }

  // Reads need not end on a row boundary, so a partial row waits in row_ for the next call. A row
  // still incomplete at the end of the frame is not counted. The constructor ensures a positive
  // row length, so each turn makes progress.
  void Add(const uint8_t* data, size_t n) {
    while (n > 0) {
      const size_t take = std::min(n, size_t(p_.bytes_per_line) - row_.size());
      row_.insert(row_.end(), data, data + take);
      data += take;
      n -= take;
      if (row_.size() == size_t(p_.bytes_per_line)) {
        Convert();
        row_.clear();
      }
    }
  }
  int Rows() const { return rows_; }

 private:
  uint8_t Sample(int index) const {  // sample index of the row, as 8 bits
    if (p_.depth == 8) return row_[size_t(index)];
    if (p_.depth == 16) {
      // SANE sends 16-bit samples in the machine's byte order. Copying avoids an unaligned read,
      // and the high byte is kept: 0xABCD becomes 0xAB.
      uint16_t v;
      std::memcpy(&v, &row_[size_t(index) * 2], 2);
      return uint8_t(v >> 8);
    }
    // The leftmost pixel is the highest bit: index 10 is in byte 1, shifted right by 5.
    const bool set = (row_[size_t(index / 8)] >> (7 - index % 8)) & 1;
    return set ? 0 : 255;  // a set bit is black
  }

  void Convert() {
    const int w = p_.pixels_per_line;
    // Checked before the output grows, so a device that keeps sending cannot push the page past
    // the size caps.
    if (rows_ >= imaging::kMaxSide || !imaging::SizeAllowed(w, int64_t(rows_) + 1))
      throw EScanError("The scanned page is too large");
    const size_t unit = channel_ < 0 ? 3 : 1;
    const size_t at = out_.size();
    out_.resize(at + size_t(w) * unit);
    uint8_t* o = out_.data() + at;
    for (int x = 0; x < w; ++x) {
      if (channel_ >= 0) {
        o[x] = Sample(x);
      } else if (p_.format == SANE_FRAME_RGB) {
        // SANE sends red, green, blue; the picture stores blue first.
        o[3 * x] = Sample(3 * x + 2);
        o[3 * x + 1] = Sample(3 * x + 1);
        o[3 * x + 2] = Sample(3 * x);
      } else {
        o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = Sample(x);
      }
    }
    ++rows_;
  }

  SANE_Parameters p_;
  std::vector<uint8_t>& out_;
  int channel_;  // -1: whole pixels; 0..2: red, green, blue of separate frames
  // The row being collected, never longer than bytes_per_line.
  std::vector<uint8_t> row_;
  int rows_ = 0;
};

}  // namespace

// Trimming drops the joining space when vendor or model is missing; with both missing the device
// name is shown.
QString TScanDevice::Title() const {
  const QString t = (Vendor + QLatin1Char(' ') + Model).trimmed();
  return t.isEmpty() ? Name : t;
}

QList<TScanDevice> ListDevices() {
  QMutexLocker lock(&Lock());
  Start();
  const SANE_Device** list = nullptr;
  const SANE_Status status = sane_get_devices(&list, SANE_TRUE);  // local devices only
  if (status != SANE_STATUS_GOOD) Fail("The scanners cannot be listed", status);
  QList<TScanDevice> devices;
  // The list belongs to SANE and lasts only until the next listing, so its strings are copied. It
  // ends with a null entry.
  for (int i = 0; list != nullptr && list[i] != nullptr && i < 256; ++i)
    devices.push_back({Str(list[i]->name), Str(list[i]->vendor), Str(list[i]->model),
                       Str(list[i]->type)});
  return devices;
}

TScannedImage Acquire(const TScanRequest& request) {
  QString device = request.Device;
  if (device.isEmpty()) {
    // Called before the lock is taken below, since ListDevices takes the same mutex and would wait
    // forever.
    const QList<TScanDevice> devices = ListDevices();
    if (devices.isEmpty()) throw EScanError("No scanner was found");
    device = devices.first().Name;
  }
  QMutexLocker lock(&Lock());
  Start();
  // Declared after the lock, so the device is closed before the mutex is released.
  Handle h(device);
  SetMode(h.get(), request.Mode);
  // The resolution the device reports, not the one requested, goes into the area and the picture.
  const double dpi = SetNumber(h.get(), SANE_NAME_SCAN_RESOLUTION, request.Resolution);
  SetArea(h.get(), request.AreaMm, dpi);

  std::vector<uint8_t> pixels, planes[3];
  int width = -1, rows = -1;
  std::vector<uint8_t> buf(1 << 16);
  // One turn per frame: a single one for grey or interleaved colour, three for separate colours.
  // The bound ends the loop for a device that never marks a last frame.
  for (int frame = 0; frame < 3 * 8; ++frame) {
    SANE_Status status = sane_start(h.get());
    if (status != SANE_STATUS_GOOD) Fail("The scan cannot start", status);
    h.MarkStarted();
    SANE_Parameters p;
    // Asked after sane_start, when the parameters are those of the frame about to be read.
    status = sane_get_parameters(h.get(), &p);
    if (status != SANE_STATUS_GOOD) Fail("The scanner gives no page size", status);
    int channel = -1;
    if (p.format == SANE_FRAME_RED) channel = 0;
    else if (p.format == SANE_FRAME_GREEN) channel = 1;
    else if (p.format == SANE_FRAME_BLUE) channel = 2;
    else if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB)
      throw EScanError("The scanner sends a picture format this program cannot read");
    if (width >= 0 && p.pixels_per_line != width)
      throw EScanError("The scanner's colour frames differ in size");
    std::vector<uint8_t>& out = channel < 0 ? pixels : planes[channel];
    out.clear();
    RowAssembler rowsIn(p, out, channel);
    // How far the page is: a colour page sent as three frames is a third each.
    const int64_t expected = p.lines > 0 && p.bytes_per_line > 0 ? int64_t(p.lines) * p.bytes_per_line : 0;
    const int frames = channel < 0 ? 1 : 3;
    const int framesBefore = channel < 0 ? 0 : channel;
    int64_t received = 0;
    int told = -1;
    for (;;) {
      // Cancelled is polled between reads, so a stop waits for the current read. Both callbacks
      // run with the lock held and must not call back into the functions that take it.
      if (request.Cancelled && request.Cancelled()) throw EScanCancelled();
      SANE_Int got = 0;
      status = sane_read(h.get(), buf.data(), SANE_Int(buf.size()), &got);
      if (status == SANE_STATUS_EOF) break;
      if (status != SANE_STATUS_GOOD) Fail("The scan failed", status);
      if (got < 0 || size_t(got) > buf.size()) throw EScanError("The scanner sent too much");
      rowsIn.Add(buf.data(), size_t(got));
      received += got;
      if (request.Progress && expected > 0) {
        // Capped, as more bytes than announced may come. Half of the green frame gives (100 + 50)
        // / 3 = 50 percent.
        const int64_t frame = std::min<int64_t>(100, received * 100 / expected);
        const int percent = int((framesBefore * 100 + frame) / frames);
        if (percent != told) request.Progress(told = percent);
      }
    }
    width = p.pixels_per_line;
    // The shortest frame decides the height: planes of 100, 99 and 100 rows give 99, so no plane
    // is read past its end.
    rows = rows < 0 ? rowsIn.Rows() : std::min(rows, rowsIn.Rows());
    if (p.last_frame) break;
  }
  if (width <= 0 || rows <= 0) throw EScanError("The scanner sent an empty page");

  TScannedImage result;
  result.Image = QImage(width, rows, QImage::Format_BGR888);
  if (result.Image.isNull()) throw EScanError("Not enough memory for the scanned page");
  for (int y = 0; y < rows; ++y) {
    // QImage pads its lines to four bytes (5 pixels take 16, not 15), so rows are copied one at a
    // time.
    uint8_t* o = result.Image.scanLine(y);
    if (!pixels.empty()) {
      std::memcpy(o, pixels.data() + size_t(y) * size_t(width) * 3, size_t(width) * 3);
    } else {
      // Plane 0 is red and goes to byte 2 of the pixel, blue to byte 0. A plane that never came
      // leaves its channel at 0.
      for (int c = 0; c < 3; ++c) {
        const std::vector<uint8_t>& plane = planes[c];
        const bool has = plane.size() >= size_t(rows) * size_t(width);
        for (int x = 0; x < width; ++x)
          o[3 * x + (2 - c)] = has ? plane[size_t(y) * size_t(width) + size_t(x)] : 0;
      }
    }
  }
  // Dots per inch to dots per metre: 300 / 0.0254 rounds to 11811. XDpi and YDpi keep the
  // unrounded value.
  const int dpm = int(std::lround(dpi / 0.0254));
  result.Image.setDotsPerMeterX(dpm);
  result.Image.setDotsPerMeterY(dpm);
  result.XDpi = result.YDpi = dpi;
  return result;
}

// Waits for a running Acquire through the lock, so SANE is not shut down under an open device.
void Shutdown() {
  QMutexLocker lock(&Lock());
  if (!g_started) return;
  sane_exit();
  g_started = false;
}

}  // namespace scanner
