#pragma once
// What the new-label wizard does to the design opened from its template, without a window: the
// title texts, the spine texts, the circled titles and the background pictures its answers
// ask for.
#include <QString>
#include <functional>

#include "workspace/dialogs/new_wizard_data.h"

class TCDLabel;

namespace wizard {

// The record's title flags (TNewWizardData::TitleOn) and background flags (BackgroundOn).
enum TTitlePart { tpFront, tpInside, tpDVD, tpBooklet, tpSpines, tpDisc, tpBusinessCard, tpSleeve };
enum TBackgroundPart { bpFront, bpInside, bpBack, bpDisc, bpDVD, bpBooklet, bpBusinessCard, bpSleeve };

// The part index (siFront...) of a background flag.
int SideOfBackgroundFlag(int flag);

// Whether the design uses the part of a title flag (spines: the back or the DVD box) or of a
// background flag: its part is visible.
bool UsesTitlePart(const TCDLabel& label, int flag);
bool UsesBackgroundPart(const TCDLabel& label, int flag);

// The title the design gets: title, or for an audio CD just read (read drive and replace title
// on, the design's drive an audio CD, a contents list) the list's first entry (the album line).
QString TitleForDesign(const TCDLabel& label, const TNewWizardData& data, const QString& title,
                       const std::function<bool(const QString& drive)>& isAudioCD);

// Adds what the answers ask for to the design, in this order: title texts (front, inside, the
// spine texts, DVD box, sleeve, the booklet's current page), each the front-most object of its
// part, transparent, in the title font, from x0 to x1 at the top and twice its default height;
// circled titles on the disc and the business card, 20 pixels inside the part; then the
// flagged parts' backgrounds: cleared, and when data.Background names an existing file, that
// picture (read once, tiled as data.Tiled asks). A background file that exists but does not
// read throws EPictureLoadError before anything of the design changed.
void ApplyWizardAnswers(TCDLabel& label, const TNewWizardData& data, const QString& title);

}  // namespace wizard
