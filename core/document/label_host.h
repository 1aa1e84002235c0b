#pragma once
// What the label model needs from the workspace around it. The model never reaches windows
// directly: the workspace installs one host (SetLabelHost), and tests install a fake. Without
// an installed host a default one answers with the program's defaults.
#include <QFont>
#include <QString>

#include "core/settings/setting_table.h"
#include "platform/canvas/color.h"

class TLabelHost {
 public:
  virtual ~TLabelHost() = default;

  // The main window's font (captions of the parts are drawn with it).
  virtual QFont MainFont() const;
  // A text of the main window's shared string container in the current language.
  virtual QString CommonString(int id) const;
  // Colour of the area around the design in the document window.
  // (The default host answers the setting "BackColor".)
  virtual canvas::TColor DesignBackgroundColor() const;
  // A setting by its row in the settings table; the model reads it with its typed accessor,
  // settings::Get<settings::GridSize>(LabelHost()). The default host answers the settings
  // store's value (a flag is on when non-zero), or the table's default while no store is
  // installed.
  virtual int IntSetting(settings::TSettingId id) const;
  virtual bool BoolSetting(settings::TSettingId id) const;
  // The busy cursor for long work on the user's behalf (reading pictures and folders): shown
  // by BeginBusyCursor, the previous cursor back with the matching EndBusyCursor. Calls nest.
  // The default host shows nothing.
  virtual void BeginBusyCursor() {}
  virtual void EndBusyCursor() {}
};

namespace settings {
// A setting of type Int, Flag or Bool through the host.
template <class S>
typename S::Value Get(const TLabelHost& host) {
  static_assert(S::kType == TSettingType::Int || S::kType == TSettingType::Flag ||
                    S::kType == TSettingType::Bool,
                "the model reads numbers and flags");
  if constexpr (S::kType == TSettingType::Int)
    return host.IntSetting(S::kId);
  else
    return host.BoolSetting(S::kId);
}
}  // namespace settings

// The installed host, or the default one. Never null.
TLabelHost& LabelHost();
// Installs a host (not owned); nullptr returns to the default host. Returns the previous one.
TLabelHost* SetLabelHost(TLabelHost* host);

// Installs a host for the lifetime of the guard (tests).
class TScopedLabelHost {
 public:
  explicit TScopedLabelHost(TLabelHost* host) : previous_(SetLabelHost(host)) {}
  ~TScopedLabelHost() { SetLabelHost(previous_); }
  TScopedLabelHost(const TScopedLabelHost&) = delete;
  TScopedLabelHost& operator=(const TScopedLabelHost&) = delete;

 private:
  TLabelHost* previous_;
};

// Shows the installed host's busy cursor for the lifetime of the guard: the cursor goes again
// however the work ends, also by an exception.
class TBusyCursor {
 public:
  TBusyCursor() : host_(LabelHost()) { host_.BeginBusyCursor(); }
  ~TBusyCursor() { host_.EndBusyCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  TLabelHost& host_;  // the host that showed the cursor takes it away again
};
