#pragma once
// The print settings as a test states them: one side, in order, without page numbers, unless
// the test sets a flag; installed while it lives. Every other setting is the program's.
#include <QMap>
#include <QString>

#include "core/document/label_host.h"

namespace printtest {

class TPrintSettingsHost : public TLabelHost {
 public:
  TPrintSettingsHost() : guard_(this) {}
  bool BoolSetting(settings::TSettingId id) const override {
    return flags.value(settings::NameOf(id), TLabelHost::BoolSetting(id));
  }
  QMap<QString, bool> flags{
      {"PrintBothSides", false}, {"PrintReverse", false}, {"PrintPageNumbers", false}};

 private:
  TScopedLabelHost guard_;
};

}  // namespace printtest
