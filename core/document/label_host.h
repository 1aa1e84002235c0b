#pragma once
// What the label model needs from the workspace around it. The model never reaches windows
// directly: the workspace installs one host (SetLabelHost), and tests install a fake. Without
// an installed host a default one answers with the program's defaults.
#include <QFont>
#include <QString>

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
  // Settings by exact name, with the value to use when the setting is unknown.
  virtual int IntSetting(const QString& name, int fallback) const;
  virtual bool BoolSetting(const QString& name, bool fallback) const;
  // The busy cursor for long work on the user's behalf (reading pictures and folders): shown
  // by BeginBusyCursor, the previous cursor back with the matching EndBusyCursor. Calls nest.
  // The default host shows nothing.
  virtual void BeginBusyCursor() {}
  virtual void EndBusyCursor() {}
};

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
