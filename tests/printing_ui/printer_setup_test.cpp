// File > Printer Setup against the private scheduler's queue: what it lists, what OK writes
// into the device mode and what Cancel leaves.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include "controls/themed_controls.h"
#include "platform/printer/printer.h"
#include "printing/ui/frm_printer_setup.h"
#include "tests/cups_scheduler/cups_scheduler.h"
#include "tests/support/find_by_name.h"

namespace {

using testsupport::FindByName;


QStringList Items(QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

TEST(PrinterSetup, OkWritesPaperOrientationAndSourceCancelNothing) {
  cupstest::TCupsScheduler sched;
  QUILLORA_START_CUPS(sched);
  ASSERT_TRUE(printer::SelectPrinter(sched.QueueName()));
  printer::TPrinter& queue = *printer::CurrentPrinter();
  // A4 is set first so that choosing Letter is a real change, both for Cancel to discard and for
  // OK to write.
  queue.DevMode().SetPaperCode(printer::DMPAPER_A4);
  // A copy, while queue is a reference to the current printer, so the comparison after Cancel sees
  // any change made to the live device mode.
  const printer::TDevMode before = queue.DevMode();

  {
    TfrmPrinterSetup form;
    auto* printers = FindByName<QComboBox>(form, "cbPrinter");
    auto* papers = FindByName<QComboBox>(form, "cbPaper");
    auto* sources = FindByName<QComboBox>(form, "cbSource");
    ASSERT_TRUE(printers && papers && sources);
    EXPECT_EQ(printers->currentText(), sched.QueueName());
    EXPECT_EQ(papers->currentText(), QPageSize(QPageSize::A4).name());
    EXPECT_TRUE(Items(papers).contains(QPageSize(QPageSize::Letter).name()));
    EXPECT_EQ(sources->count(), 4);  // the printer's own and the queue's three trays
    papers->setCurrentIndex(papers->findText(QPageSize(QPageSize::Letter).name()));
    sources->setCurrentIndex(2);
    FindByName<QRadioButton>(form, "rbLandscape")->setChecked(true);
    QTest::mouseClick(FindByName<QPushButton>(form, "btnCancel"), Qt::LeftButton);
  }
  EXPECT_EQ(queue.DevMode(), before);

  // The first form is gone by now. The same choices are made again, so the two halves differ only
  // in the button that ends them.
  TfrmPrinterSetup form;
  auto* papers = FindByName<QComboBox>(form, "cbPaper");
  auto* sources = FindByName<QComboBox>(form, "cbSource");
  papers->setCurrentIndex(papers->findText(QPageSize(QPageSize::Letter).name()));
  sources->setCurrentIndex(2);
  // The source is picked by its position, but the device mode stores a code. The code is read from
  // the item's data to compare with later.
  const int chosenBin = sources->currentData().toInt();
  FindByName<QRadioButton>(form, "rbLandscape")->setChecked(true);
  QTest::mouseClick(FindByName<QPushButton>(form, "btnOK"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);

  const printer::TDevMode& dm = printer::CurrentPrinter()->DevMode();
  EXPECT_EQ(dm.dmPaperSize, printer::DMPAPER_LETTER);
  // Letter is 8.5 inches wide: 8.5 x 25.4 = 215.9 mm, or 2159 in tenths of a millimetre. It stays
  // the upright sheet's width although landscape was chosen.
  EXPECT_EQ(dm.dmPaperWidth, 2159);
  EXPECT_EQ(dm.dmOrientation, printer::DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmDefaultSource, chosenBin);
  EXPECT_GE(chosenBin, 256);
  // The job options carry what was chosen.
  bool landscape = false, source = false;
  // The whole list is searched, so the order of the options does not matter. In IPP,
  // orientation-requested is 3 for portrait and 4 for landscape. For the source only the option's
  // presence is checked.
  for (const auto& [name, value] : printer::CurrentPrinter()->JobOptions(dm, 1)) {
    landscape = landscape || (name == "orientation-requested" && value == "4");
    source = source || name == "media-source";
  }
  EXPECT_TRUE(landscape);
  EXPECT_TRUE(source);
}

TEST(PrinterSetup, CancelKeepsThePrinterThatWasSelected) {
  cupstest::TCupsScheduler sched;
  QUILLORA_START_CUPS(sched);
  ASSERT_TRUE(printer::SelectPrinter(sched.QueueName()));
  TfrmPrinterSetup form;
  auto* printers = FindByName<QComboBox>(form, "cbPrinter");
  ASSERT_TRUE(printers);
  EXPECT_TRUE(Items(printers).contains(sched.QueueName()));
  // Ends the dialog without showing it or touching the printer box, so merely building the form
  // must not change the selection either.
  form.reject();
  EXPECT_EQ(printer::CurrentPrinter()->Name(), sched.QueueName());
}

}  // namespace
