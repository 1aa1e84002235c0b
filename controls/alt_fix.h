#pragma once
// Keyboard cues: the underlined access letters are hidden until Alt is pressed and shown
// while it is held; when they change, the controls of the active window are repainted at the
// next idle moment (every control, or only the buttons), once however many key events came.
// The themed check boxes and radio buttons of every window it sees take their window's font.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TVistaAltFix : public QObject {
  Q_OBJECT
 public:
  explicit TVistaAltFix(QObject* parent = nullptr);
  ~TVistaAltFix() override;

  // True: every control of the window is repainted; false: only the buttons (the buttons of a
  // hidden page are not). A change applies to windows seen afterwards.
  bool RepaintAll() const { return FRepaintAll; }
  void SetRepaintAll(bool on) { FRepaintAll = on; }
  // How many idle repaint steps ran (one per batch of cue changes).
  int RepaintSteps() const { return FRepaintSteps; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TFormObj {
    QPointer<QWidget> Form;
    bool RepaintAll = true;
    bool UiStateChanged = false;
  };
  TFormObj& Hook(QWidget* form);
  void CuesChanged(QWidget* form, bool visible);
  void IdleStep();
  QList<TFormObj> FHookedForms;
  bool FRepaintAll = true;
  bool FIdlePending = false;
  int FRepaintSteps = 0;
};
