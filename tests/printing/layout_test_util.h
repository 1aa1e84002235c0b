#pragma once
// Helpers shared by the print layout tests.
#include "printing/print_layout.h"

#include <QByteArray>
#include <QString>

namespace layouttest {

// The eight label kinds with the design's default sizes in inches, as the print dialog
// gives them once it has the thumbnails.
TPrintItemArray DefaultKinds();

// Writes Bytes to Path (creating nothing else); false when it cannot.
bool WriteFile(const QString& path, const QByteArray& bytes);

// Switches the C library and Qt to a locale whose decimal separator is a comma for the
// lifetime of the object. Active() tells whether the C library's switch succeeded.
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  bool Active() const { return active_; }

 private:
  bool active_ = false;
  QByteArray oldNumeric_;
  QByteArray oldLocPath_;
  bool hadLocPath_ = false;
};

}  // namespace layouttest
