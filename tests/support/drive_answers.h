#pragma once
// What the user answers to the windows that reading a drive opens: "Select Drive" and the
// CDDB lookup window. For the tests of the windows that read a drive.
#include <QPushButton>
#include <QTest>
#include <functional>

#include "controls/themed_controls.h"
#include "disc/ui/cddb_dlg.h"
#include "disc/ui/frm_select_drive.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

namespace testsupport {

// Answers "Select Drive" as the user does: picks a folder through its "Folder..." button (none:
// keeps the drive the window starts on), sets the levels (negative: keeps them) and clicks OK.
inline std::function<void(TfrmSelectDrive&)> PickDrive(const QString& folder, int levels = -1) {
  return [folder, levels](TfrmSelectDrive& window) {
    if (!folder.isEmpty()) {
      ScopedFileAnswers choose({folder});
      QTest::mouseClick(FindByName<QPushButton>(&window, "btnFolder"), Qt::LeftButton);
    }
    if (levels >= 0) FindByName<TmbTBXSpinEdit>(&window, "SpinEdit1")->SetValue(levels);
    QTest::mouseClick(FindByName<QPushButton>(&window, "Button1"), Qt::LeftButton);
  };
}
using DriveAnswer = ScopedModalAnswer<TfrmSelectDrive>;

// Answers a read whose disc the lookup does not find: "Select Drive" is left on its drive with
// OK, the lookup window's message with OK, and the window, which then waits, closed by "Close".
struct NothingFoundAnswers {
  DriveAnswer drive{PickDrive({}), "Select Drive"};
  ScopedMessageAnswers message{{dialogs::mrOk}};
  ScopedModalAnswer<TfrmCDDBDlg> close{
      [](TfrmCDDBDlg& window) { QTest::mouseClick(FindByName<QPushButton>(&window, "Button3"), Qt::LeftButton); },
      "lookup window", [this](TfrmCDDBDlg& window) { return !window.Running() && !message.texts.empty(); }};
};

}  // namespace testsupport
