#pragma once
// The jobs the print dialog starts by itself, below both the dialog and the print command: one
// copy on the preview, and the disc label handed to a disc-labelling drive.
class QWidget;
class TCDLabel;
class TPreview;
class TPrintLayout;

namespace printdlg {

// One copy of the design on the layout drawn onto a preview; false when it was given up or
// failed (the failure is shown).
bool PrintOnPreview(TCDLabel& label, const TPrintLayout& layout, TPreview& preview,
                    QWidget* parent);
// The disc label as a 600 dpi picture handed to the drive's launcher; a missing drive or
// launcher is told.
void LabelDiscWithLightScribe(TCDLabel& label, QWidget* parent);

}  // namespace printdlg
