// Rules over the tests' own sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Tests find a window's controls through the shared finder (tests/support/find_by_name.h), which
// names the control that is missing; a raw findChild gives a null pointer the test then crashes
// on, and a finder of a test's own drifts from the shared one.
TEST(TestSources, FindControlsOnlyThroughTheSharedFinder) {
  const fs::path tests = fs::path(QUILLORA_SOURCE_DIR) / "tests";
  const fs::path finder = tests / "support" / "find_by_name.h";
  const fs::path self = tests / "tree" / "test_sources_test.cpp";
  std::ostringstream found;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tests)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || entry.path() == finder ||
        entry.path() == self)
      continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (line.find("findChild<") != std::string::npos || line.find("findChild(") != std::string::npos)
        found << "\n  " << fs::relative(entry.path(), tests).generic_string() << ":" << n;
  }
  ASSERT_GT(files, 100) << "the tests were not found under " << tests;
  EXPECT_TRUE(found.str().empty()) << "raw findChild calls (use testsupport::FindByName):" << found.str();
}

}  // namespace
