// The services tests drive real windows under the program's own application object, which
// catches exceptions that escape event handlers.
#include "services/error_reporting.h"
#include "tests/support/test_support.h"

QCoreApplication* testsupport::CreateTestApplication(int& argc, char** argv) {
  return new TReportingApplication(argc, argv);
}
