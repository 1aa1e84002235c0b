#pragma once
// A host with settable answers, installed for the lifetime of a test.
#include <QHash>

#include "core/document/label_host.h"

class FakeHost : public TLabelHost {
 public:
  FakeHost() : guard_(this) {}

  canvas::TColor DesignBackgroundColor() const override { return background; }
  int IntSetting(settings::TSettingId id) const override {
    return ints.value(settings::NameOf(id), TLabelHost::IntSetting(id));
  }
  bool BoolSetting(settings::TSettingId id) const override {
    return bools.value(settings::NameOf(id), TLabelHost::BoolSetting(id));
  }

  void BeginBusyCursor() override {
    ++busyShown;
    ++busyDepth;
  }
  void EndBusyCursor() override { --busyDepth; }

  int busyShown = 0;  // BeginBusyCursor calls
  int busyDepth = 0;  // shown and not yet taken away
  canvas::TColor background = 0xE8D4C5;
  QHash<QString, int> ints;
  QHash<QString, bool> bools;

 private:
  TScopedLabelHost guard_;
};
