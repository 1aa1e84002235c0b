// The workspace tests drive real windows: their program runs a QApplication.
#include <QApplication>

#include "tests/support/test_support.h"

QCoreApplication* testsupport::CreateTestApplication(int& argc, char** argv) {
  return new QApplication(argc, argv);
}
