// The new-label wizard: its record's bytes, what its answers add to a design, its pages, and
// the File > New Wizard command on a real main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "core/document/back_side.h"
#include "core/document/cd_label.h"
#include "core/document/dvd_box.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"
#include "core/settings/registry_center.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/support/drive_answers.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/dialogs/frm_new_wizard.h"
#include "workspace/dialogs/new_wizard_build.h"
#include "workspace/editors/editor_widgets.h"
#include "workspace/main/new_wizard_command.h"

namespace {

using testsupport::FindByName;

using namespace wizard;

// ---- the record ---------------------------------------------------------------------------------

QByteArray Fixture() {
  // 708 bytes is the whole record. It starts zeroed, so every byte the lines below do not set
  // stays 0, and the comparison with ToBytes() can be exact.
  QByteArray b(708, '\0');
  // Writes a length-prefixed string: the byte at `at` holds the length and the characters follow
  // from at + 1. It does not check the field's size, so a string given here must fit its field.
  auto put = [&](int at, const QByteArray& s) {
    b[at] = char(s.size());
    for (int i = 0; i < s.size(); ++i) b[at + 1 + i] = s[i];
  };
  put(0, "My Album");
  b[101] = char(0xAA);  // reserved: not read
  put(104, "Arial");
  // The font block starts at 104, so the size sits at 156, the charset at 160, the colour at 164
  // and the style at 168. Only the low byte of the size is set, because 24 fits in one byte.
  b[104 + 52] = 24;                                   // size, little-endian
  b[104 + 56] = 1;                                    // charset
  b[104 + 60] = 0x33; b[104 + 61] = 0x22; b[104 + 62] = 0x11;  // colour 0x00112233
  b[104 + 64] = 3;                                    // bold, italic
  // The flags alternate, and the background flags further down use the opposite pattern. A read
  // that is one byte off, or that mixes up the two arrays, turns every flag around and cannot
  // pass.
  const char titleFlags[8] = {1, 0, 1, 0, 1, 0, 1, 0};
  for (int i = 0; i < 8; ++i) b[172 + i] = titleFlags[i];
  // The colour is stored low byte first: 0x33, 0x22, 0x11 and an untouched 0 read back as
  // 0x00112233.
  put(180, "/t/Default.vpz");
  put(436, "/p/back.png");
  b[692] = 1;
  const char backFlags[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 8; ++i) b[693 + i] = backFlags[i];
  // ReadDrive, ReplaceTitle, SaveNow and PrintNow, one byte each in this order; neighbours differ
  // so that a shifted read shows.
  b[701] = 1; b[702] = 0; b[703] = 1; b[704] = 0;
  b[705] = char(0xBB);  // reserved
  return b;
}

TEST(NewWizardRecord, FieldsSitAtTheirOffsets) {
  // FromBytes returns an optional, so the ASSERT has to come before the first use of d.
  const auto d = TNewWizardData::FromBytes(Fixture());
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Title, QStringLiteral("My Album"));
  EXPECT_EQ(d->TitleFont.Name, QByteArray("Arial"));
  EXPECT_EQ(d->TitleFont.Size, 24);
  EXPECT_EQ(d->TitleFont.Charset, 1);
  EXPECT_EQ(d->TitleFont.Color, TColor(0x00112233));
  EXPECT_EQ(d->TitleFont.Style, 3);
  EXPECT_EQ(d->TitleOn, (std::array<bool, 8>{true, false, true, false, true, false, true, false}));
  EXPECT_EQ(d->Template, QStringLiteral("/t/Default.vpz"));
  EXPECT_EQ(d->Background, QStringLiteral("/p/back.png"));
  EXPECT_TRUE(d->Tiled);
  EXPECT_EQ(d->BackgroundOn, (std::array<bool, 8>{false, true, false, true, false, true, false, true}));
  EXPECT_TRUE(d->ReadDrive);
  EXPECT_FALSE(d->ReplaceTitle);
  EXPECT_TRUE(d->SaveNow);
  EXPECT_FALSE(d->PrintNow);
  // Written back, the record is the fixture with its reserved bytes cleared.
  QByteArray expected = Fixture();
  expected[101] = 0;
  expected[705] = 0;
  EXPECT_EQ(d->ToBytes(), expected);
}

TEST(NewWizardRecord, LengthBytesNeverReachIntoTheNextField) {
  // offset is where the field's length byte stands, field is how many characters the field can
  // hold after it.
  struct Case { int offset; int field; };
  for (const Case c : {Case{0, 100}, Case{180, 255}, Case{436, 255}}) {
    SCOPED_TRACE(c.offset);
    QByteArray b = Fixture();
    // A length of 255 is too large only for the title: taken as it is, it would run from byte 1 to
    // byte 255, through the font at 104 and into the template path at 180. The reader has to cut
    // it to 100. For the two paths 255 is exactly the full field, for example 181 to 435 with the
    // next length byte at 436.
    b[c.offset] = char(255);
    for (int i = 1; i <= c.field; ++i) b[c.offset + i] = 'x';
    const auto d = TNewWizardData::FromBytes(b);
    ASSERT_TRUE(d.has_value());
    // Picks the field that belongs to the offset under test: 0 is the title, 180 the template, and
    // what remains, 436, the background.
    const QString s = c.offset == 0 ? d->Title : c.offset == 180 ? d->Template : d->Background;
    EXPECT_EQ(s, QString(c.field, u'x'));
    // The fields behind are untouched by the damaged length.
    EXPECT_EQ(d->TitleFont.Name, QByteArray("Arial"));
    EXPECT_TRUE(d->Tiled);
  }
}

// ---- the design the answers make -------------------------------------------------------------------

TNewWizardData Answers() {
  TNewWizardData d;
  DefaultNewWizardData(d);
  // Without a template path the tests that build on these answers do not depend on a template
  // file; those that need one write their own and set its path.
  d.Template.clear();
  return d;
}

// Copies the pointers of one part's object list, in list order. The label keeps the objects, so
// the result must not be used after the label is gone. Backgrounds and spine texts are held
// elsewhere and do not show up here.
QList<TCDObject*> Objects(TCDLabel& l, int side) {
  QList<TCDObject*> out;
  for (TCDObject* o : l.GetSide(side)->FObjects->FList) out << o;
  return out;
}

TEST(NewWizardDesign, TitlesLandOnTheFlaggedPartsInTheirPlaces) {
  TCDLabel label;
  TNewWizardData d = Answers();
  d.TitleOn = {true, true, true, true, true, true, true, true};
  // With no background flagged, whatever the parts gain comes from the title alone.
  d.BackgroundOn.fill(false);
  ApplyWizardAnswers(label, d, QStringLiteral("Road Songs"));

  struct Place { int side; int x0; int x1; };
  auto* dvd = static_cast<TDVDBox*>(label.GetSide(siDVDBox));
  // The expected left and right edge of the title on each flat part. Most use the full width; the
  // DVD box title starts where the spine ends, and the sleeve title takes only the left half.
  const Place places[] = {
      {siFront, 0, label.GetSide(siFront)->FRect.Right},
      {siInside, 0, label.GetSide(siInside)->FRect.Right},
      {siDVDBox, dvd->SpineBounds().Right, dvd->FRect.Right},
      {siSleeve, 0, label.GetSide(siSleeve)->FRect.Right / 2},
      {siBooklet, 0, label.GetSide(siBooklet)->FRect.Right},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.side);
    const QList<TCDObject*> objects = Objects(label, p.side);
    // Exactly one object, so a title added twice fails here; it also guards the objects[0] below.
    ASSERT_EQ(objects.size(), 1);
    auto* t = dynamic_cast<TCDText*>(objects[0]);
    ASSERT_NE(t, nullptr);
    // Rules out the circled text, which is meant for siDisc and siBusinessCard in the next loop.
    EXPECT_EQ(dynamic_cast<TCDCircledText*>(t), nullptr);
    EXPECT_EQ(t->GetText(), QStringLiteral("Road Songs"));
    EXPECT_TRUE(t->FTransparent);
    EXPECT_EQ(t->FBounds, (TRect{p.x0, 0, p.x1, 100}));  // twice the new text's 50
    // Character 5 is the S of "Road Songs", so the font has to reach past the first word. Name,
    // size and style are those of the default answers: Arial, 24, bold.
    const richtext::TextAttributes a = t->GetRichEdit().CharAttributes(5);
    EXPECT_EQ(a.name, QStringLiteral("Arial"));
    EXPECT_EQ(a.size, 24.0);
    EXPECT_EQ(a.style, 1);
  }
  for (int side : {siDisc, siBusinessCard}) {
    SCOPED_TRACE(side);
    const QList<TCDObject*> objects = Objects(label, side);
    ASSERT_EQ(objects.size(), 1);
    auto* c = dynamic_cast<TCDCircledText*>(objects[0]);
    ASSERT_NE(c, nullptr);
    const TRect r = label.GetSide(side)->FRect;
    // The circled title follows the part's rectangle, drawn in by 20 pixels on every side.
    EXPECT_EQ(c->FBounds, (TRect{r.Left + 20, r.Top + 20, r.Right - 20, r.Bottom - 20}));
    EXPECT_EQ(c->GetText(), QStringLiteral("Road Songs"));
  }
  // Spine titles are set as the text of the FSpine that the part already has. That is why the
  // back, checked last, carries the title and still has no object of its own.
  EXPECT_EQ(static_cast<TBackSide*>(label.GetSide(siBack))->FSpine->GetText(), QStringLiteral("Road Songs"));
  EXPECT_EQ(dvd->FSpine->GetText(), QStringLiteral("Road Songs"));
  EXPECT_TRUE(Objects(label, siBack).isEmpty());
}

TEST(NewWizardDesign, EachFlagAddsOnlyItsOwnTitle) {
  // flag -> the parts that gain an object, and whether the spines get the title.
  struct Case { int flag; std::vector<int> parts; bool spines; };
  // One row for each title flag. tpSpines has an empty part list because it fills spine texts and
  // adds no object.
  const Case cases[] = {
      {tpFront, {siFront}, false},     {tpInside, {siInside}, false},
      {tpDVD, {siDVDBox}, false},      {tpBooklet, {siBooklet}, false},
      {tpSpines, {}, true},            {tpDisc, {siDisc}, false},
      {tpBusinessCard, {siBusinessCard}, false}, {tpSleeve, {siSleeve}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Each flag gets a new label, since titles added for an earlier flag would otherwise be
    // counted again.
    TCDLabel label;
    TNewWizardData d = Answers();
    d.TitleOn.fill(false);
    d.TitleOn[c.flag] = true;
    d.BackgroundOn.fill(false);
    ApplyWizardAnswers(label, d, QStringLiteral("T"));
    // Goes over every part and not just the expected one, so a title that also lands somewhere
    // else is caught.
    for (int side = 0; side < kSideCount; ++side) {
      const bool expected = std::find(c.parts.begin(), c.parts.end(), side) != c.parts.end();
      EXPECT_EQ(Objects(label, side).size(), expected ? 1 : 0) << "part " << side;
    }
    // Compares in both directions: the back's spine must have text for tpSpines and must stay
    // empty for each other flag.
    EXPECT_EQ(static_cast<TBackSide*>(label.GetSide(siBack))->FSpine->GetText().isEmpty(), !c.spines);
  }
}

TEST(NewWizardDesign, TheTitleTakesTheTitleFont) {
  TCDLabel label;
  TNewWizardData d = Answers();
  d.TitleOn.fill(false);
  d.TitleOn[tpFront] = true;
  d.BackgroundOn.fill(false);
  // Name, size and style all differ from the defaults (Arial, 24, 1), so a title that ignored the
  // answers could not pass by chance.
  d.TitleFont.Name = "Liberation Serif";
  d.TitleFont.Size = 30;
  d.TitleFont.Color = 0x0000FF;
  d.TitleFont.Style = 2;
  ApplyWizardAnswers(label, d, QStringLiteral("Font"));
  auto* t = static_cast<TCDText*>(Objects(label, siFront).at(0));
  // The first and the last character of "Font": the attributes must cover the whole text, not only
  // its start.
  for (int i : {0, 3}) {
    const richtext::TextAttributes a = t->GetRichEdit().CharAttributes(i);
    EXPECT_EQ(a.name, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(a.size, 30.0);
    EXPECT_EQ(a.style, 2);
    EXPECT_EQ(a.color, TColor(0x0000FF));
  }
}

// Writes a picture of a single colour and returns its path, so a call can stand where a path is
// needed. PNG loses no colour information, which lets the tests compare pixels exactly.
QString WritePicture(const QString& path, QRgb colour) {
  QImage img(30, 20, QImage::Format_RGB32);
  img.fill(colour);
  img.save(path, "PNG");
  return path;
}

TEST(NewWizardDesign, BackgroundsAreReplacedOrClearedOnTheFlaggedPartsOnly) {
  QTemporaryDir dir;
  const QString png = WritePicture(dir.filePath("back.png"), qRgb(0, 200, 0));
  const QString old = WritePicture(dir.filePath("old.png"), qRgb(200, 0, 0));
  struct Case { QString background; bool tiled; };
  // Three kinds of path: a readable picture replaces the old background, while an empty path and a
  // path to a missing file both remove it.
  for (const Case& c : {Case{png, true}, Case{QString(), false}, Case{dir.filePath("gone.png"), false}}) {
    SCOPED_TRACE(c.background.toStdString());
    TCDLabel label;
    // The back gets the old picture too, although it is not flagged, to show that the wizard
    // leaves the other parts alone.
    for (int side : {siFront, siBack, siDisc}) {
      auto bg = std::make_unique<TCDImage>(label.GetSide(side));
      bg->LoadFromFile(old);
      // SetBackground takes over the picture, so bg is empty after the move and must not be used
      // again.
      label.GetSide(side)->SetBackground(std::move(bg));
    }
    TNewWizardData d = Answers();
    d.TitleOn.fill(false);
    d.BackgroundOn.fill(false);
    d.BackgroundOn[bpFront] = d.BackgroundOn[bpDisc] = true;
    d.Background = c.background;
    d.Tiled = c.tiled;
    ApplyWizardAnswers(label, d, QStringLiteral("T"));
    for (int side : {siFront, siDisc}) {
      TCDImage* bg = label.GetSide(side)->FBackground.get();
      if (c.background == png) {
        ASSERT_NE(bg, nullptr);
        // Each flagged part needs a background that names that part as its side, even though all
        // of them come from the same file.
        EXPECT_EQ(bg->FSide, label.GetSide(side));
        EXPECT_TRUE(bg->FTile);
        EXPECT_EQ(bg->Graphic()->Image().pixelColor(5, 5), QColor(0, 200, 0));
      } else {
        EXPECT_EQ(bg, nullptr);  // a path that is empty or names no file clears the background
      }
    }
    ASSERT_NE(label.GetSide(siBack)->FBackground, nullptr);  // not flagged: kept
    EXPECT_EQ(label.GetSide(siBack)->FBackground->Graphic()->Image().pixelColor(5, 5), QColor(200, 0, 0));
  }
}

// A template whose back background leaves the spines clear keeps that rule: the new picture
// covers only the area between the spine strips, and a cleared background keeps the rule too.
TEST(NewWizardDesign, TheBackKeepsTheTemplatesRuleForTheSpines) {
  QTemporaryDir dir;
  const QString png = WritePicture(dir.filePath("back.png"), qRgb(0, 200, 0));
  const QString old = WritePicture(dir.filePath("old.png"), qRgb(200, 0, 0));
  for (const QString& background : {png, QString()}) {
    for (const bool clear : {true, false}) {
      SCOPED_TRACE(testing::Message() << background.toStdString() << " spines clear " << clear);
      TCDLabel label;
      TCDSide* back = label.GetSide(siBack);
      auto bg = std::make_unique<TCDImage>(back);
      bg->LoadFromFile(old);
      back->SetBackground(std::move(bg));
      // The rule is set after the old background is in place, so both stand as they would in a
      // loaded template before the answers are applied.
      back->SetBackgroundSkipsSpines(clear);
      TNewWizardData d = Answers();
      d.TitleOn.fill(false);
      d.BackgroundOn.fill(false);
      d.BackgroundOn[bpBack] = true;
      d.Background = background;
      ApplyWizardAnswers(label, d, QStringLiteral("T"));
      // Checked before the split below, because the rule has to outlive a replaced background as
      // well as a removed one.
      EXPECT_EQ(back->FBackgroundSkipsSpines, clear);
      if (background.isEmpty()) {
        EXPECT_EQ(back->FBackground, nullptr);
        continue;
      }
      ASSERT_NE(back->FBackground, nullptr);
      const int spine = InchesToPixels(0, label.FBackSpineWidth);
      // With a spine of 0 pixels a picture over the full width would satisfy both comparisons
      // below, and the two settings could not be told apart.
      ASSERT_GT(spine, 0);
      const TRect r = back->FBackground->FBounds;
      // The comparison itself is compared with clear. If the spines stay clear, the left edge must
      // lie at or beyond the strip; if not, it must lie inside the strip, so a picture that always
      // avoids the spines fails too. The next line does the same for the right edge.
      EXPECT_EQ(r.Left >= back->FRect.Left + spine, clear) << r.Left;
      EXPECT_EQ(r.Right <= back->FRect.Right - spine, clear) << r.Right;
    }
  }
}

TEST(NewWizardDesign, APictureThatDoesNotReadChangesNothing) {
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.png");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no picture");
  // Closing writes the buffered text to disk; until then the build could find an empty file.
  f.close();
  TCDLabel label;
  TNewWizardData d = Answers();
  d.Background = bad;
  // A missing file just clears the background, but a file that exists and cannot be read throws.
  // The checks after this need the label unchanged, so the picture has to be read before any title
  // or spine text is set.
  EXPECT_THROW(ApplyWizardAnswers(label, d, QStringLiteral("T")), EPictureLoadError);
  for (int side = 0; side < kSideCount; ++side) EXPECT_TRUE(Objects(label, side).isEmpty());
  EXPECT_TRUE(static_cast<TBackSide*>(label.GetSide(siBack))->FSpine->GetText().isEmpty());
}

TEST(NewWizardDesign, TheAlbumLineBecomesTheTitleOnlyForAnAudioCDJustRead) {
  struct Case { bool readDrive, replace; const char* drive; bool audio; bool list; const char* title; };
  // The first row meets all the conditions and takes the album line. Each row after it breaks
  // exactly one of them and must keep the typed title.
  const Case cases[] = {
      {true, true, "/dev/sr0", true, true, "Artist / Album"},
      {false, true, "/dev/sr0", true, true, "Mine"},  // the drive was not read now
      {true, false, "/dev/sr0", true, true, "Mine"},
      {true, true, "", true, true, "Mine"},
      {true, true, "/dev/sr0", false, true, "Mine"},
      {true, true, "/dev/sr0", true, false, "Mine"},
  };
  for (const Case& c : cases) {
    TCDLabel label;
    label.SetDrive(QString::fromLatin1(c.drive));
    if (c.list) label.FFileList.Add(QStringLiteral("Artist / Album"));
    TNewWizardData d = Answers();
    d.ReadDrive = c.readDrive;
    d.ReplaceTitle = c.replace;
    // The question whether the disc is an audio CD is passed in as a function, so the test gives
    // the answer itself and needs no drive.
    EXPECT_EQ(TitleForDesign(label, d, QStringLiteral("Mine"), [&](const QString&) { return c.audio; }),
              QString::fromLatin1(c.title));
  }
}

// ---- the form ---------------------------------------------------------------------------------

QString WriteTemplate(const QString& path, std::initializer_list<int> hidden) {
  // A new label with the listed parts made invisible, which is how a template says that it does
  // not use them. Opening with WriteOnly empties an existing file, so a loop can write to the same
  // path again.
  TCDLabel label;
  for (int side : hidden) label.GetSide(side)->SetVisible(false);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(label.SaveToBytes(false));
  return path;
}


TEST(NewWizardForm, PagesStepWithTheirHeaderAndButtons) {
  QTemporaryDir dir;
  TNewWizardData d = Answers();
  // The first page can only be left with a template that loads, so even this test of the buttons
  // needs a real file.
  d.Template = WriteTemplate(dir.filePath("t.vpz"), {});
  TfrmNewWizard form(d);
  auto* label1 = FindByName<QLabel>(&form, "Label1");
  auto* label5 = FindByName<QLabel>(&form, "Label5");
  auto* back = FindByName<QPushButton>(&form, "BackBtn");
  auto* next = FindByName<QPushButton>(&form, "NextBtn");
  auto* finish = FindByName<QPushButton>(&form, "FinishBtn");
  const char* names[] = {"General", "Title", "Background", "Finish"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(form.PageIndex(), i);
    EXPECT_EQ(label1->text(), QLatin1String(names[i]));
    EXPECT_EQ(label5->text(), QStringLiteral("%1/4").arg(i + 1));
    // Back is off on the first page and Next on the last. The default button moves from Next to
    // Finish on the last page, so Enter continues until there is nothing left to fill in.
    EXPECT_EQ(back->isEnabled(), i > 0);
    EXPECT_EQ(next->isEnabled(), i < 3);
    EXPECT_EQ(next->isDefault(), i < 3);
    EXPECT_EQ(finish->isDefault(), i == 3);
    if (i < 3) next->click();
  }
  back->click();
  EXPECT_EQ(form.PageIndex(), 2);
  // Read drive enables "Replace title".
  auto* readDrive = FindByName<QCheckBox>(&form, "CheckBox5");
  auto* replace = FindByName<QCheckBox>(&form, "CheckBox6");
  // Two more steps back, from page 2 to page 0, where the drive check boxes are.
  back->click();
  back->click();
  // Off first, then on: setChecked signals only a change, and this order makes sure that at least
  // one change happens whatever the starting state was.
  readDrive->setChecked(false);
  EXPECT_FALSE(replace->isEnabled());
  readDrive->setChecked(true);
  EXPECT_TRUE(replace->isEnabled());
}

TEST(NewWizardForm, OnlyThePartsTheTemplateUsesAreOffered) {
  QTemporaryDir dir;
  struct Case { std::initializer_list<int> hidden; bool dvd; bool spines; };
  // The spines are offered while at least one part with a spine is in use. Hiding the DVD box
  // alone leaves the back, so they stay on; hiding both turns them off.
  const Case cases[] = {{{}, true, true}, {{siDVDBox}, false, true}, {{siDVDBox, siBack}, false, false}};
  for (const Case& c : cases) {
    TNewWizardData d = Answers();
    d.Template = WriteTemplate(dir.filePath("t.vpz"), c.hidden);
    TfrmNewWizard form(d);
    // Leaving the first page makes the form take in the template, so the check boxes can be tested
    // only after this step.
    ASSERT_TRUE(form.GoNext());
    EXPECT_EQ(FindByName<QCheckBox>(&form, "mbTBXCheckBox1")->isEnabled(), c.dvd);
    EXPECT_EQ(FindByName<QCheckBox>(&form, "CheckBox3")->isEnabled(), c.spines);
    EXPECT_TRUE(FindByName<QCheckBox>(&form, "CheckBox1")->isEnabled());
    ASSERT_TRUE(form.GoNext());
    EXPECT_EQ(FindByName<QCheckBox>(&form, "mbTBXCheckBox7")->isEnabled(), c.dvd);
    EXPECT_EQ(FindByName<QCheckBox>(&form, "mbTBXCheckBox5")->isEnabled(), c.spines);
  }
}

TEST(NewWizardForm, AFileThatDoesNotReadKeepsTheUserOnThePage) {
  QTemporaryDir dir;
  const QString junk = dir.filePath("junk.vpz");
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("junk");
  f.close();
  // The limit counts UTF-8 bytes and not characters: this path has only 135 characters, but its
  // 130 letters take two bytes each, which passes the 255 bytes the record can hold.
  const QString longPath = QStringLiteral("/") + QString(130, QChar(0x0161)) + QStringLiteral(".vpz");  // 260 bytes
  // A template far larger than any design of a few objects is not read at all.
  const QString huge = dir.filePath("huge.vpz");
  QFile big(huge);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Sets the length without writing any content. 9 MB is just above the 8 MB limit that the
  // message names.
  ASSERT_TRUE(big.resize(qint64(9) << 20));
  big.close();
  struct Case { int page; QString path; const char* message; };
  const Case cases[] = {
      {0, junk, "Error loading file"},
      {0, huge, "larger than 8 MB"},
      {0, dir.filePath("missing.vpz"), "Error loading file"},
      {0, longPath, "too long"},
      {2, junk, "Error loading image"},
      {2, longPath, "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    TNewWizardData d = Answers();
    d.Template = WriteTemplate(dir.filePath("t.vpz"), {});
    TfrmNewWizard form(d);
    // Walks to the page under test with a valid template, so that the only thing wrong is the path
    // typed next.
    for (int i = 0; i < c.page; ++i) ASSERT_TRUE(form.GoNext());
    FindByName<QLineEdit>(&form, c.page == 0 ? "Edit2" : "mbTBXEdit1")->setText(c.path);
    {
      // Two answers, because GoNext and Finish each check the current page and each report the bad
      // path once.
      testsupport::ScopedMessageAnswers answers({dialogs::mrOk, dialogs::mrOk});
      EXPECT_FALSE(form.GoNext());
      EXPECT_FALSE(form.Finish());
      ASSERT_EQ(answers.texts.size(), 2u);
      EXPECT_TRUE(answers.texts[0].contains(QLatin1String(c.message))) << answers.texts[0].toStdString();
    }
    EXPECT_EQ(form.PageIndex(), c.page);
    // A result of 0 means that the failed Finish did not accept the dialog.
    EXPECT_EQ(form.result(), 0);
    // Nothing was stored: the record still names what it named.
    EXPECT_EQ(c.page == 0 ? form.Data().Template : form.Data().Background,
              c.page == 0 ? d.Template : d.Background);
  }
}

TEST(NewWizardForm, FinishAndCancelHandBackTheAnswers) {
  QTemporaryDir dir;
  TNewWizardData d = Answers();
  d.Template = WriteTemplate(dir.filePath("t.vpz"), {});
  const QString png = WritePicture(dir.filePath("b.png"), qRgb(1, 2, 3));
  {
    TNewWizardData data = d;
    // The answer must be in place before RunNewWizard, which does not return until the dialog is
    // closed; the steps in here run while it is open.
    testsupport::ScopedModalAnswer<TfrmNewWizard> answer([&](TfrmNewWizard& w) {
      w.GoNext();
      FindByName<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("Live"));
      FindByName<QCheckBox>(&w, "CheckBox2")->setChecked(true);
      w.GoNext();
      FindByName<QLineEdit>(&w, "mbTBXEdit1")->setText(png);
      w.GoNext();
      FindByName<QCheckBox>(&w, "CheckBox7")->setChecked(true);
      EXPECT_TRUE(w.Finish());
    });
    EXPECT_TRUE(RunNewWizard(data));
    EXPECT_EQ(data.Title, QStringLiteral("Live"));
    EXPECT_TRUE(data.TitleOn[tpInside]);
    EXPECT_EQ(data.Background, png);
    EXPECT_TRUE(data.SaveNow);
  }
  {
    TNewWizardData data = d;
    testsupport::ScopedModalAnswer<TfrmNewWizard> answer([&](TfrmNewWizard& w) {
      w.GoNext();
      FindByName<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("Left"));
      w.GoNext();  // the title page was left: its answers count
      FindByName<QLineEdit>(&w, "mbTBXEdit1")->setText(png);
      FindByName<QPushButton>(&w, "CancelBtn")->click();  // the background page was not
    });
    // Cancel returns false, yet data still changes: answers move into the record page by page as
    // pages are left. "Left" is kept for that reason, and the picture path is not.
    EXPECT_FALSE(RunNewWizard(data));
    EXPECT_EQ(data.Title, QStringLiteral("Left"));
    EXPECT_TRUE(data.Background.isEmpty());
  }
}

// The font dialog opens on the title's font (an installed family standing in for its name, in its
// own weight and style); OK without a change keeps the font as it was, and a font chosen on the
// title page counts only once the page is left.
TEST(NewWizardForm, TheFontDialogKeepsTheTitlesFont) {
  QTemporaryDir dir;
  TNewWizardData d = Answers();
  d.Template = WriteTemplate(dir.filePath("t.vpz"), {});
  ASSERT_EQ(d.TitleFont.Name, QByteArray("Arial"));
  ASSERT_EQ(d.TitleFont.Style, 1);
  // Opens the font dialog from the title page and answers it with answer.
  const auto chooseFont = [](TfrmNewWizard& w, std::function<void(QFontDialog&)> answer) {
    // This answer is nested inside the wizard's own and must exist before the click below, because
    // the click opens the font dialog and comes back only once that is closed.
    testsupport::ScopedModalAnswer<QFontDialog> font(
        [&](QFontDialog& f) {
          answer(f);
          QTest::mouseClick(testsupport::FindByClass<QDialogButtonBox>(f)->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        "font dialog");
    QTest::mouseClick(FindByName<QPushButton>(&w, "SpeedButton2"), Qt::LeftButton);
  };
  // Declared outside the block so that the font seen in the dialog can be compared after the
  // wizard has closed.
  QFont offered;
  {
    TNewWizardData data = d;
    testsupport::ScopedModalAnswer<TfrmNewWizard> answer([&](TfrmNewWizard& w) {
      w.GoNext();
      chooseFont(w, [&](QFontDialog& f) { offered = f.currentFont(); });
      // Leaving the title page is what stores the font, so a change made by the plain OK would
      // reach data here, even though the wizard is then cancelled.
      w.GoNext();
      FindByName<QPushButton>(&w, "CancelBtn")->click();
    });
    EXPECT_FALSE(RunNewWizard(data));
    // QFontInfo gives the family really used for Arial on this machine. The dialog may show that
    // substitute, but the record below must still say Arial.
    EXPECT_EQ(offered.family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
    EXPECT_TRUE(offered.bold());
    EXPECT_FALSE(offered.italic());
    EXPECT_EQ(offered.pointSize(), 24);
    EXPECT_EQ(data.TitleFont.Name, QByteArray("Arial"));
    EXPECT_EQ(data.TitleFont.Style, 1);
    EXPECT_EQ(data.TitleFont.Size, 24);
  }
  {
    TNewWizardData data = d;
    testsupport::ScopedModalAnswer<TfrmNewWizard> answer([&](TfrmNewWizard& w) {
      w.GoNext();
      chooseFont(w, [](QFontDialog& f) {
        // Starts from the offered font and changes only slant and size, so both would differ from
        // the 24 and bold checked at the end if they were stored too early.
        QFont other = f.currentFont();
        other.setItalic(true);
        other.setPointSize(30);
        f.setCurrentFont(other);
      });
      FindByName<QPushButton>(&w, "CancelBtn")->click();  // the title page was not left
    });
    EXPECT_FALSE(RunNewWizard(data));
    EXPECT_EQ(data.TitleFont.Size, 24);
    EXPECT_EQ(data.TitleFont.Style, 1);
  }
}

// ---- the command -------------------------------------------------------------------------------

// The user's way through the wizard the command opens: the template and "Read drive" on the
// first page, the title on the second, the background picture on the third, "Save" on the last,
// each page left with Next; then Finish.
struct WizardWay {
  // Must name a template that loads. Otherwise the first Next stays on its page and the rest of
  // the walk fails to move on.
  QString templ;
  bool readDrive = false;
  QString title;
  QString background;
  bool saveNow = false;
};

void Click(QWidget& form, const char* button) {
  // Sends a real mouse click instead of calling GoNext or Finish, so the button's own connection
  // is tested as well.
  QTest::mouseClick(FindByName<QPushButton>(&form, button), Qt::LeftButton);
}

void Walk(TfrmNewWizard& form, const WizardWay& way) {
  FindByName<QLineEdit>(&form, "Edit2")->setText(way.templ);
  FindByName<QCheckBox>(&form, "CheckBox5")->setChecked(way.readDrive);
  Click(form, "NextBtn");
  FindByName<QLineEdit>(&form, "Edit1")->setText(way.title);
  Click(form, "NextBtn");
  FindByName<QLineEdit>(&form, "mbTBXEdit1")->setText(way.background);
  Click(form, "NextBtn");
  FindByName<QCheckBox>(&form, "CheckBox7")->setChecked(way.saveNow);
  // Switched off on every walk, whatever the window's stored answers hold.
  FindByName<QCheckBox>(&form, "CheckBox8")->setChecked(false);
  Click(form, "FinishBtn");
}

TEST(NewWizardCommand, BuildsTheDesignStoresTheAnswersAndReadsTheDrive) {
  maintest::Corner c;
  auto w = c.Window(true);
  QDir().mkpath(c.Path("disc/Songs"));
  // Opening for writing creates the file, and the temporary QFile closes it at once. An empty
  // track is enough, since the test only needs the file list to be filled.
  QFile(c.Path("disc/track1.mp3")).open(QIODevice::WriteOnly);
  bool repaintsBehindTheDriveDialog = false;
  testsupport::DriveAnswer drives([&](TfrmSelectDrive& window) {
    // Read while the drive dialog is open: the main window has to repaint behind it, even if the
    // command holds back repaints for the rest of the build.
    repaintsBehindTheDriveDialog = w->updatesEnabled();
    testsupport::PickDrive(c.Path("disc"))(window);
  }, "Select Drive");
  const QString png = WritePicture(c.Path("bg.png"), qRgb(9, 9, 9));
  WizardWay way;
  way.templ = WriteTemplate(c.Path("t.vpz"), {siDVDBox});
  way.readDrive = true;
  way.title = QStringLiteral("Holiday");
  way.background = png;
  testsupport::ScopedModalAnswer<TfrmNewWizard> wizard([&](TfrmNewWizard& form) { Walk(form, way); }, "new-label wizard");
  const int before = w->DocumentCount();
  ASSERT_TRUE(NewWizardCommand(*w));
  EXPECT_EQ(drives.shown, 1u);
  EXPECT_TRUE(repaintsBehindTheDriveDialog);
  EXPECT_TRUE(w->updatesEnabled());
  TfrmDoc* doc = w->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(w->DocumentCount(), before + 1);
  // The design comes from a template file but must not take over its name, or a plain save would
  // overwrite the template.
  EXPECT_TRUE(doc->FileName().isEmpty());
  EXPECT_TRUE(doc->Modified());
  EXPECT_FALSE(doc->Label().FFileList.IsEmpty());
  const QList<TCDObject*> onFront = Objects(doc->Label(), siFront);
  ASSERT_FALSE(onFront.isEmpty());
  // The title is looked for at the end of the list, where the last added object stands.
  auto* front = dynamic_cast<TCDText*>(onFront.back());
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetText(), QStringLiteral("Holiday"));
  ASSERT_NE(doc->Label().GetSide(siFront)->FBackground, nullptr);
  // The stored answers start the next run with the default title.
  EXPECT_EQ(w->FNewWizardData.Title, QStringLiteral("Title"));
  // Reads the record straight from the settings, to show that the answers were written out and not
  // just kept in the window.
  const auto stored = w->RC().ReadBinary(QString(), QStringLiteral("NewWizardData"), TNewWizardData::kSize);
  ASSERT_TRUE(stored.has_value());
  const auto record = TNewWizardData::FromBytes(*stored);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->Title, QStringLiteral("Title"));
  EXPECT_EQ(record->Background, png);
  EXPECT_EQ(record->Template, c.Path("t.vpz"));
  // Undo goes back to the template.
  doc->EditUndo1Execute();
  EXPECT_EQ(doc->Label().GetSide(siFront)->FObjects->GetCount(), 0);
}

TEST(NewWizardCommand, ABuildThatFailsIsReportedAndTheWindowRepaintsAgain) {
  maintest::Corner c;
  auto w = c.Window(true);
  const QString bad = c.Path("bad.png");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  // The picture reads while the wizard is open and is damaged before the design is built.
  const QString png = WritePicture(c.Path("bg.png"), qRgb(9, 9, 9));
  WizardWay way;
  way.templ = WriteTemplate(c.Path("t.vpz"), {});
  way.title = QStringLiteral("Title");
  way.background = png;
  way.saveNow = true;
  testsupport::ScopedModalAnswer<TfrmNewWizard> wizard(
      [&](TfrmNewWizard& form) {
        Walk(form, way);
        // Runs after Walk has pressed Finish, so the pages accepted a good picture and only the
        // build meets the bad one. The remove is needed because QFile::copy does not overwrite an
        // existing file.
        QFile::remove(png);
        QFile::copy(bad, png);
      },
      "new-label wizard");
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
  testsupport::ScopedFileAnswers files({QString()});  // Save as: cancelled
  // The command still returns true: the wizard was finished, and a failed build is reported
  // without counting as a cancel. The request to save is then carried out, which the count of file
  // dialogs confirms.
  ASSERT_TRUE(NewWizardCommand(*w));
  EXPECT_TRUE(w->updatesEnabled());
  EXPECT_EQ(files.asked, 1u);
}

TEST(NewWizardCommand, CancelStoresNothing) {
  maintest::Corner c;
  auto w = c.Window(false);
  testsupport::ScopedModalAnswer<TfrmNewWizard> wizard(
      [](TfrmNewWizard& form) {
        Click(form, "NextBtn");
        FindByName<QLineEdit>(&form, "Edit1")->setText(QStringLiteral("Kept in memory"));
        Click(form, "NextBtn");  // the title page was left: its answers count
        Click(form, "CancelBtn");
      },
      "new-label wizard");
  const int before = w->DocumentCount();
  EXPECT_FALSE(NewWizardCommand(*w));
  EXPECT_EQ(w->DocumentCount(), before);
  // Cancelling keeps the answers of the pages that were left in the window's memory, but the
  // settings get no record.
  EXPECT_EQ(w->FNewWizardData.Title, QStringLiteral("Kept in memory"));
  EXPECT_FALSE(w->RC().ReadBinary(QString(), QStringLiteral("NewWizardData"), TNewWizardData::kSize).has_value());
}

}  // namespace

namespace {

// Every page, in English and Serbian, laid out at the form's size: no check box or label is
// narrower than its words. With QUILLORA_SHOT_DIR set, each page is also written there as a
// picture.
TEST(NewWizardForm, EveryPageFitsItsWordsInBothLanguages) {
  QTemporaryDir dir;
  const QString shots = qEnvironmentVariable("QUILLORA_SHOT_DIR");
  for (int language : {lang::kEnglish, lang::kSerbian}) {
    // Set before the form is made, so that the form is built with the words of this language.
    lang::SetCurrentLanguage(language);
    TNewWizardData d = Answers();
    d.Template = WriteTemplate(dir.filePath("t.vpz"), {siBusinessCard});
    d.Background = WritePicture(dir.filePath("b.png"), qRgb(40, 120, 200));
    TfrmNewWizard form(d);
    // The form must count as shown, or its widgets are neither laid out nor visible; this
    // attribute does that without putting a window on the screen.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    for (int page = 0; page < TfrmNewWizard::kPageCount; ++page) {
      QApplication::processEvents();
      for (QWidget* w : form.findChildren<QWidget*>()) {
        // Widgets on the other pages are not visible and are skipped here; each gets its turn when
        // its page is reached.
        if (!w->isVisible()) continue;
        if (auto* b = qobject_cast<QCheckBox*>(w)) {
          // The size hint covers the box, the gap and the words. For a label the width of the text
          // is compared with the room inside its margins.
          EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString() << " " << language;
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
          EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
              << l->objectName().toStdString() << " " << language;
        }
      }
      if (!shots.isEmpty())
        form.grab().save(QStringLiteral("%1/new-wizard-%2-page%3.png").arg(shots).arg(language).arg(page + 1));
      // There is no step after the last page. The steps before it need both the template and the
      // picture to be readable.
      if (page + 1 < TfrmNewWizard::kPageCount) {
        ASSERT_TRUE(form.GoNext());
      }
    }
  }
  // The language is shared by the whole program, so it is put back for the tests that run after
  // this one.
  lang::SetCurrentLanguage(lang::kEnglish);
}

}  // namespace

namespace {

TEST(NewWizardRecord, PathsAreStoredInUtf8AndNeverEndInHalfACharacter) {
  TNewWizardData d;
  DefaultNewWizardData(d);
  d.Template = QString::fromUtf8("/\u0161ablon/Dvd \u0436.vpz");
  d.Background = QStringLiteral("/a") + QString(200, QChar(0x0161));  // 402 bytes: more than fits
  const QByteArray bytes = d.ToBytes();
  // The length byte counts UTF-8 bytes. It is read as unsigned because a length above 127 would
  // otherwise come out negative.
  EXPECT_EQ(bytes.mid(181, static_cast<uchar>(bytes[180])), d.Template.toUtf8());
  const int n = static_cast<uchar>(bytes[436]);
  // After "/a" 253 of the 255 bytes are left, which is room for 126 letters of two bytes: 2 + 252
  // = 254. The last byte stays unused, since half a letter there could not be read back.
  EXPECT_EQ(n, 254);  // "/a" and 126 whole two-byte characters
  const auto back = TNewWizardData::FromBytes(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Template, d.Template);
  EXPECT_EQ(back->Background, QStringLiteral("/a") + QString(126, QChar(0x0161)));
}

}  // namespace
