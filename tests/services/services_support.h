#pragma once
// What the services' window tests share: the program's settings table on a store file of a
// temporary folder, and a per-user folder there, so that no test reads or writes the user's.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/settings/registry_center.h"
#include "platform/shell/folders.h"

namespace servicestest {

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    shell::SetUserDataFolderForTesting(dir.filePath("user"));
    center = std::make_unique<TRegistryCenter>(dir.filePath("registry.json"));
    settings::SetupProgramSettings(*center);
  }
  void TearDown() override { shell::SetUserDataFolderForTesting(QString()); }

  QTemporaryDir dir;
  std::unique_ptr<TRegistryCenter> center;
};

}  // namespace servicestest
