#pragma once
// The program's settings in a store of the test's own, in a temporary folder, for the test's
// lifetime; the earlier store is put back afterwards.
#include <QTemporaryDir>

#include "core/settings/registry_center.h"

namespace testsupport {

class ScopedProgramSettings {
 public:
  ScopedProgramSettings() : center_(dir_.filePath(QStringLiteral("settings.dat"))) {
    settings::SetupProgramSettings(center_);
    previous_ = SetSettings(&center_);
  }
  ~ScopedProgramSettings() { SetSettings(previous_); }
  ScopedProgramSettings(const ScopedProgramSettings&) = delete;
  ScopedProgramSettings& operator=(const ScopedProgramSettings&) = delete;
  TRegistryCenter& Center() { return center_; }

 private:
  QTemporaryDir dir_;
  TRegistryCenter center_;
  TRegistryCenter* previous_ = nullptr;
};

}  // namespace testsupport
