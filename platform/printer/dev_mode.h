#pragma once
// The device-mode record of a printer: the paper, orientation, paper source and media type a job
// prints with, each field valid when its flag is set in dmFields. Lengths are tenths of a
// millimetre in the portrait sense; the paper size is a paper code (9 A4, 1 Letter, ...; 0 means
// the custom size of dmPaperWidth x dmPaperLength).
#include <QPageLayout>
#include <QPageSize>
#include <cstdint>

namespace printer {

constexpr uint32_t DM_ORIENTATION = 0x1;
constexpr uint32_t DM_PAPERSIZE = 0x2;
constexpr uint32_t DM_PAPERLENGTH = 0x4;
constexpr uint32_t DM_PAPERWIDTH = 0x8;
constexpr uint32_t DM_DEFAULTSOURCE = 0x200;
constexpr uint32_t DM_MEDIATYPE = 0x02000000;

constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;
constexpr int16_t DMPAPER_LETTER = 1;
constexpr int16_t DMPAPER_A4 = 9;

struct TDevMode {
  int16_t dmOrientation = DMORIENT_PORTRAIT;
  int16_t dmPaperSize = DMPAPER_A4;
  int16_t dmPaperLength = 2970;  // tenths of a millimetre
  int16_t dmPaperWidth = 2100;
  int16_t dmDefaultSource = 0;   // paper source number (see TPaperSource), 0 = the printer's own
  uint32_t dmMediaType = 0;      // media type number (see TMediaType), 0 = the printer's own
  uint32_t dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

  friend bool operator==(const TDevMode&, const TDevMode&) = default;

  // Selects a standard paper by its code and fills the two lengths from it (they are always
  // filled, so that whoever reads them finds the real sheet). An unknown code selects nothing.
  bool SetPaperCode(int code);
  // Selects a paper of Qt's list by its size.
  void SetPaper(const QPageSize& size);
  // The paper the record asks for: the standard size of its code, or the custom size of its
  // lengths (a record without usable lengths gives A4).
  QPageSize PageSize() const;
  QPageLayout::Orientation Orientation() const;
};

// The four paper fields, widened.
void GetDevModePaper(const TDevMode& dm, int& paperWidth, int& paperLength, int& paperSize,
                     int& orientation);
// With paperSize non-zero: that paper code (lengths filled from it); with 0: the custom lengths
// and the orientation. Values outside the 16-bit range are kept within it.
void SetDevModePaper(TDevMode& dm, int paperWidth, int paperLength, int paperSize,
                     int orientation);
// A custom paper of the given size in inches (tenths of a millimetre, rounded).
void SetCustomPaperSize(TDevMode& dm, double widthInches, double heightInches);

}  // namespace printer
