#pragma once
// Answers the "Select Drive" window as the user does: picks a folder through its "Folder..."
// button (none: keeps the drive the window starts on), sets the levels (negative: keeps them)
// and clicks OK. For the tests of the windows that read a drive.
#include <QPushButton>
#include <QTest>
#include <functional>

#include "controls/themed_controls.h"
#include "disc/ui/frm_select_drive.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

namespace testsupport {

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

}  // namespace testsupport
