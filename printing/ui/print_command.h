#pragma once
// The print command of the main window around the print dialog: renders the design's parts as
// the dialog's thumbnails, shows it with the last layout used, and prints what it chose (on the
// printer, on the preview, or on a disc-labelling drive).
#include <QString>
#include <QVector>

#include "core/document/placed_size.h"

class QWidget;
class TDocContext;
class TPrintLayoutForm;

// The print command on a design (also "Get From Print Layout" with dimensionsOnly): on Print it
// prints the design on the current printer with the chosen layout, copies, paper source and
// media type. With dimensionsOnly, the chosen layout's label sizes go to *sizes and the answer
// tells whether a layout was chosen (texts.Ok and texts.Cancel caption the buttons then).
// "LastPrintLayout" and "ShowSimplePrint" are kept in the settings.
struct TPrintCommandTexts {
  QString Ok;
  QString Cancel;
};
bool ExecutePrintDialog(TDocContext& doc, bool dimensionsOnly, const TPrintCommandTexts& texts,
                        QWidget* parent, QVector<TPlacedSize>* sizes = nullptr);

// The parts of the print command, for tests that drive the form without its modal loop.
// Fills a created form as the command does (thumbnails, last layout, layouts).
void PreparePrintForm(TPrintLayoutForm& form, TDocContext& doc, const QString& layoutsFolder = {});
// Prints the design with the form's selected layout, copies and the printer's paper source.
// Errors reach the user as a message; false when nothing was printed.
bool PrintFromForm(TPrintLayoutForm& form, TDocContext& doc);
