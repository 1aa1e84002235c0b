// The main window's print command and "Get From Print Layout": both open the print dialog on the
// active design.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/document/cd_label.h"
#include "printing/ui/frm_print.h"
#include "printing/ui/print_command.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/dialogs/frm_label_properties.h"
#include "workspace/document/frm_doc.h"
#include "workspace/main/main_actions.h"

using maintest::Corner;

namespace {

// Triggers a command and answers the print dialog it opens; false when none came.
bool RunPrintCommand(TfrmVeltraneMain& w, const char* command,
                     const std::function<void(TPrintLayoutForm&)>& answer) {
  // The answer is set up before the trigger: the command shows the dialog within trigger(), so
  // anything prepared after that call would come too late.
  testsupport::ScopedModalAnswers<TPrintLayoutForm> print(
      {[&](TPrintLayoutForm& form) {
        answer(form);
        // The result is worked out after the answer has run. A form that the answer closed itself
        // gives -1; one still open is rejected, for example when a failed ASSERT left the answer
        // early, before its closing click.
        return form.isVisible() ? int(QDialog::Rejected) : -1;
      }},
      "print dialog");
  w.Action(QLatin1String(command))->trigger();
  // Read only after trigger() has returned, when the dialog has come and gone. A command that
  // opens nothing leaves the count at 0, and the caller's ASSERT_TRUE stops the test.
  return print.shown > 0;
}

// In the print dialog: a new layout of that name with a disc on it, saved, and Close.
void MakeLayoutAndClose(TPrintLayoutForm& form, const QString& name) {
  // The new layout comes first, so that the name, the disc and the save below apply to it and not
  // to the layout selected when the dialog opened.
  testsupport::FindByName<QAction>(form, QStringLiteral("NewA"))->trigger();
  auto* edit = testsupport::FindByName<QLineEdit>(form, QStringLiteral("LayoutName"));
  // With the whole text selected, the typed name replaces what the field holds instead of being
  // added to it.
  edit->selectAll();
  QTest::keyClicks(edit, name);
  // The menu entry is found by the number in its data, so neither its caption nor its place in the
  // menu matters.
  for (QAction* a : testsupport::FindByName<QMenu>(form, QStringLiteral("AddLabelMenu"))->actions())
    if (a->data().toInt() == 4) a->trigger();
  testsupport::FindByName<QAction>(form, QStringLiteral("SaveA"))->trigger();
  form.CancelBClick();
}

}  // namespace

TEST(PrintCommand, GetFromPrintLayoutTakesTheChosenLayoutsSizesIntoTheDesign) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  // The full name is needed, as the layout is both selected and checked by it.
  const QString layout = QStringLiteral("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)");
  ASSERT_TRUE(RunPrintCommand(*w, "AGetDimFromLayout", [&](TPrintLayoutForm& form) {
    EXPECT_EQ(testsupport::FindByName<QPushButton>(form, "OKB")->text(), MainText(maintext::kOk));
    EXPECT_TRUE(form.DimensionsOnly());
    form.SelectLayoutByName(layout);
    // Both assertions return from the answer before OKBClick when the layout is not there, so no
    // other layout's sizes can reach the design.
    ASSERT_NE(form.SelectedLayout(), nullptr);
    ASSERT_EQ(form.SelectedLayout()->FName, layout) << "the shipped layouts are offered";
    form.OKBClick();
  }));
  // The design keeps its sizes in inches: 117 mm / 25.4 is about 4.606 and 41 mm / 25.4 about
  // 1.614. The tolerance allows for rounding in the conversion.
  EXPECT_NEAR(doc->Label().FDiscDiameter, 117 / 25.4, 1e-9);
  EXPECT_NEAR(doc->Label().FDiscHoleDiameter, 41 / 25.4, 1e-9);
  EXPECT_TRUE(doc->Modified());
}

TEST(PrintCommand, PrintOpensTheDialogOnTheActiveDesignAndCloseChangesNothing) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  // Compared exactly afterwards, since a dialog that is only closed has no reason to recompute the
  // size.
  const double diameter = doc->Label().FDiscDiameter;
  ASSERT_TRUE(RunPrintCommand(*w, "APrint", [&](TPrintLayoutForm& form) {
    EXPECT_FALSE(form.DimensionsOnly());
    EXPECT_GT(testsupport::FindByName<QTreeWidget>(form, "LayoutsLB")->topLevelItemCount(), 0);
    EXPECT_NE(form.SelectedLayout(), nullptr) << "the first layout is selected";
    form.CancelBClick();
    EXPECT_FALSE(form.isVisible());
  }));
  EXPECT_EQ(doc->Label().FDiscDiameter, diameter);
  EXPECT_FALSE(doc->Modified());
}

TEST(PrintCommand, ALayoutMadeInTheDialogIsListedInTheToolboxAtOnce) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  // The same combo box is looked at before and after the command, so its list has to be refilled
  // in place.
  auto* toolboxLayouts = testsupport::FindByName<QComboBox>(w, QStringLiteral("cmbLayout"));
  ASSERT_NE(toolboxLayouts, nullptr);
  const int before = toolboxLayouts->count();
  const QString shown = toolboxLayouts->currentText();
  const double diameter = doc->Label().FDiscDiameter;
  ASSERT_TRUE(RunPrintCommand(*w, "APrint", [](TPrintLayoutForm& form) {
    MakeLayoutAndClose(form, QStringLiteral("My own sheet"));
  }));
  // Exactly one more: a refill that did not clear the old entries first would give a larger count.
  EXPECT_EQ(toolboxLayouts->count(), before + 1);
  EXPECT_GE(toolboxLayouts->findText(QStringLiteral("My own sheet")), 0);
  // The list is read again; the layout shown stays, and the design keeps its sizes.
  EXPECT_EQ(toolboxLayouts->currentText(), shown);
  EXPECT_EQ(doc->Label().FDiscDiameter, diameter);
  EXPECT_FALSE(doc->Modified());
}

// The print dialog that Label Properties opens to take sizes from a layout can make layouts too:
// they are listed in the toolbox once Label Properties closes.
TEST(PrintCommand, ALayoutMadeFromLabelPropertiesIsListedInTheToolbox) {
  Corner c;
  auto w = c.Window();
  auto* toolboxLayouts = testsupport::FindByName<QComboBox>(w, QStringLiteral("cmbLayout"));
  ASSERT_NE(toolboxLayouts, nullptr);
  const int before = toolboxLayouts->count();
  // Two dialogs are nested here. The answer for the print dialog is made inside the answer for
  // Label Properties, so it is ready when the button click opens the second dialog on top of the
  // first.
  testsupport::ScopedModalAnswer<TfrmLabelProperties> properties(
      [](TfrmLabelProperties& dialog) {
        testsupport::ScopedModalAnswer<TPrintLayoutForm> print(
            [](TPrintLayoutForm& form) { MakeLayoutAndClose(form, QStringLiteral("From the properties")); },
            "print dialog");
        QTest::mouseClick(testsupport::FindByName<QPushButton>(dialog, QStringLiteral("mbTBXButton3")), Qt::LeftButton);
        // The click returns once the print dialog has closed. Label Properties is then cancelled,
        // and the layout must be listed all the same, because the print dialog saved it.
        dialog.reject();
      },
      "label properties");
  w->Action(QStringLiteral("ALabelProperties"))->trigger();
  EXPECT_EQ(toolboxLayouts->count(), before + 1);
  EXPECT_GE(toolboxLayouts->findText(QStringLiteral("From the properties")), 0);
}
