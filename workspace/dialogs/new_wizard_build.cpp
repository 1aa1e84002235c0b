/*
 * Turns the wizard's answers into objects and backgrounds on a design that is already open. The
 * part queries and the choice of title only read the design; ApplyWizardAnswers alone changes it.
 * That function decodes the picture first, then adds the titles, then replaces the backgrounds, so
 * a load that throws happens before the first change. It follows the flags as given and does not
 * consult the visibility queries.
 */
#include "workspace/dialogs/new_wizard_build.h"

#include <QFileInfo>
#include <memory>

#include "core/document/back_side.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/dvd_box.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"

namespace wizard {

namespace {

// Indexed by TBackgroundPart, whose order differs from TTitlePart: flag 2 is the back here but the
// DVD box among the title flags, so the two kinds of flag cannot be exchanged.
constexpr int kBackgroundSides[8] = {siFront, siInside, siBack, siDisc, siDVDBox, siBooklet, siBusinessCard, siSleeve};

bool Visible(const TCDLabel& label, int side) {
  const TCDSide* s = label.GetSide(side);
  return s && s->FVisible;
}

// Formats through a selection, so the text must be set before this call; SelectAll makes the font
// cover all of it.
void ApplyFont(TCDText& text, const TFontRecord& rec) {
  TFont font;
  RecordToFont(rec, font);
  richtext::TRichText& rich = text.GetRichEdit();
  rich.SelectAll();
  rich.SetSelName(font.Name);
  rich.SetSelSize(font.Size);
  rich.SetSelCharset(font.Charset);
  rich.SetSelColor(font.Color);
  rich.SetSelStyle(font.Style);
}

void AddTitleText(TCDSide& side, const TNewWizardData& data, const QString& title, int x0, int x1) {
  auto text = std::make_unique<TCDText>(&side);
  text->SetText(title);
  ApplyFont(*text, data.TitleFont);
  text->SetTransparent(true);
  // Read before SetBounds replaces the bounds: a bottom of 40 gives a box from 0 to 80.
  const int bottom = text->FBounds.Bottom;
  text->SetBounds(TRect{x0, 0, x1, 2 * bottom});
  side.FObjects->Add(std::move(text));
}

void AddCircledTitle(TCDSide& side, const TNewWizardData& data, const QString& title) {
  auto text = std::make_unique<TCDCircledText>(&side);
  text->SetText(title);
  ApplyFont(*text, data.TitleFont);
  const TRect r = side.FRect;
  // The inset is the same on each edge: a part from 0 to 300 gets a text box from 20 to 280.
  text->SetBounds(TRect{r.Left + 20, r.Top + 20, r.Right - 20, r.Bottom - 20});
  side.FObjects->Add(std::move(text));
}

}  // namespace

int SideOfBackgroundFlag(int flag) { return flag >= 0 && flag < 8 ? kBackgroundSides[flag] : siFront; }

bool UsesTitlePart(const TCDLabel& label, int flag) {
  switch (flag) {
    case tpFront: return Visible(label, siFront);
    case tpInside: return Visible(label, siInside);
    case tpDVD: return Visible(label, siDVDBox);
    case tpBooklet: return Visible(label, siBooklet);
    // One flag serves both spine texts, so either part being visible is enough.
    case tpSpines: return Visible(label, siBack) || Visible(label, siDVDBox);
    case tpDisc: return Visible(label, siDisc);
    case tpBusinessCard: return Visible(label, siBusinessCard);
    case tpSleeve: return Visible(label, siSleeve);
    default: return false;
  }
}

bool UsesBackgroundPart(const TCDLabel& label, int flag) {
  // The range test must stay first, as it guards the array index.
  return flag >= 0 && flag < 8 && Visible(label, kBackgroundSides[flag]);
}

QString TitleForDesign(const TCDLabel& label, const TNewWizardData& data, const QString& title,
                       const std::function<bool(const QString& drive)>& isAudioCD) {
  // The title is taken from the list only when this run read the drive: a list the template
  // brought along is not the disc's.
  if (!data.ReadDrive || !data.ReplaceTitle || label.FDrive.isEmpty() || label.FFileList.IsEmpty())
    return title;
  // An empty callback counts as "not an audio CD"; calling it would throw. The drive is asked only
  // after the cheaper tests have passed.
  if (!isAudioCD || !isAudioCD(label.FDrive)) return title;
  return label.FFileList.Strings(0);
}

void ApplyWizardAnswers(TCDLabel& label, const TNewWizardData& data, const QString& title) {
  // The background picture is read once, before anything changes: a picture that does not
  // read leaves the design as it was.
  std::unique_ptr<TCDImage> picture;
  bool anyBackground = false;
  // With no background flag set the file is not opened, so an unreadable picture cannot stop a run
  // that only adds titles.
  for (bool on : data.BackgroundOn) anyBackground = anyBackground || on;
  // A path that is missing or names a folder leaves picture null; the flagged backgrounds are then
  // cleared and nothing takes their place.
  if (anyBackground && !data.Background.isEmpty() && QFileInfo(data.Background).isFile()) {
    picture = std::make_unique<TCDImage>(label.GetSide(siFront));
    picture->LoadFromFile(data.Background);
  }

  const auto& on = data.TitleOn;
  if (on[tpFront]) {
    TCDSide* s = label.GetSide(siFront);
    AddTitleText(*s, data, title, 0, s->FRect.Right);
  }
  if (on[tpInside]) {
    TCDSide* s = label.GetSide(siInside);
    AddTitleText(*s, data, title, 0, s->FRect.Right);
  }
  if (on[tpSpines]) {
    // Spine texts already exist in their parts, so their text is replaced and no object is added.
    // The casts give null for a part that is absent or of another type, which skips it.
    if (auto* back = dynamic_cast<TBackSide*>(label.GetSide(siBack)); back && back->FSpine)
      back->FSpine->SetText(title);
    if (auto* dvd = dynamic_cast<TDVDBox*>(label.GetSide(siDVDBox)); dvd && dvd->FSpine)
      dvd->FSpine->SetText(title);
  }
  if (on[tpDVD]) {
    auto* dvd = dynamic_cast<TDVDBox*>(label.GetSide(siDVDBox));
    // Starts at the spine's right edge to keep the title off the spine: with the spine ending at
    // 520 and the part at 1000, the box runs from 520 to 1000.
    if (dvd) AddTitleText(*dvd, data, title, dvd->SpineBounds().Right, dvd->FRect.Right);
  }
  if (on[tpSleeve]) {
    TCDSide* s = label.GetSide(siSleeve);
    // Only the left half of the sleeve takes the title: a right edge of 960 gives a box from 0 to
    // 480.
    AddTitleText(*s, data, title, 0, s->FRect.Right / 2);
  }
  if (on[tpBooklet]) {
    TCDSide* s = label.GetSide(siBooklet);
    AddTitleText(*s, data, title, 0, s->FRect.Right);
  }
  if (on[tpDisc]) AddCircledTitle(*label.GetSide(siDisc), data, title);
  if (on[tpBusinessCard]) AddCircledTitle(*label.GetSide(siBusinessCard), data, title);

  for (int flag = 0; flag < 8; ++flag) {
    if (!data.BackgroundOn[flag]) continue;
    TCDSide* side = label.GetSide(kBackgroundSides[flag]);
    // The template's rule for the spines stays: a back whose background left them clear
    // leaves them clear under the new picture too.
    side->SetBackground(nullptr);
    if (!picture) continue;
    // Each part owns its background, so every flagged part needs an image object of its own.
    auto copy = std::make_unique<TCDImage>(side);
    copy->Assign(*picture);  // the decoded picture is shared, not read again
    copy->SetSide(side);     // Assign took the loaded picture's part
    copy->SetTile(data.Tiled);
    // The picture must be installed before PlaceBackground, which is given no image and works from
    // the part.
    side->SetBackground(std::move(copy));
    side->PlaceBackground();
  }
}

}  // namespace wizard
