// Layout files: the exact bytes written, reading them back, and refusing bad files.
#include "layout_test_util.h"
#include "platform/shell/folders.h"
#include "printing/layout_values.h"
#include "printing/print_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

using layouttest::DefaultKinds;
using layouttest::WriteFile;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// the content and do not take success for granted.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A layout that sets every stored value to something other than its default.
std::unique_ptr<TPrintLayout> FullLayout(const TPrintItemArray& kinds) {
  // The name holds what XML must escape: quotes, an ampersand, an angle bracket, and a tab and
  // line break, which a reader would turn into spaces if they stood unescaped in an attribute.
  // Orientation and units are both 2.
  auto l = TPrintLayout::CreateNew(QString::fromUtf8("Étiquettes & \"CD\" <A4>\tx\r\ny"), 2, 2, kinds);
  l->SetMediaType(258);
  l->SetPrinterPageSize(false);
  // Lengths in this layout have at most three decimals and seven digits, because the file keeps no
  // more; a finer value would come back changed and fail the round trip.
  l->SetCustomPageSize(210, 297.5);
  // The arguments are the grid's ID, rows, columns, left, top, width, height and the horizontal
  // and vertical gaps.
  l->SetGridInfo(4, 2, 1, 46.5, 21.5, 117, 41, 3.25, 20);
  l->AddItem(4, 2, 105, 80, 117, 41, 0, 0);
  l->AddItem(1, 0, 4.7, -3.125, 0, 0, 0, 0);
  l->AddItem(3, 1, 0, 0, 151, 118, 1, 1);
  l->AddItem(6, 1, 12.5, 0, 120, 120, 2, 3);
  l->AddItem(7, 0, 0, 0, 85, 54, 0, 0);
  l->AddItem(8, 2, 105, 148.5, 125, 270.256, 3, 2);
  l->AddItem(5, 0, 12, 13, 273, 183, 0, 0);
  // Width and height 0 stand for the kind's own size and must be stored as 0, not as the size they
  // lead to.
  l->AddItem(2, 1, 0, 0, 0, 0, 0, 0);
  l->FPlacedItems[4]->SetEnabled(false);  // ticks are not stored
  return l;
}

// Compares the stored fields, not positions worked out from attachments. FEnabled and FFileName
// are left out because the file does not hold them.
void ExpectSameStoredValues(const TPrintLayout& a, const TPrintLayout& b) {
  EXPECT_EQ(a.FName, b.FName);
  EXPECT_EQ(a.FUnits, b.FUnits);
  EXPECT_EQ(a.FMediaType, b.FMediaType);
  EXPECT_EQ(a.FOrientation, b.FOrientation);
  EXPECT_EQ(a.FPrinterPageSize, b.FPrinterPageSize);
  EXPECT_DOUBLE_EQ(a.CustomPageWidth(), b.CustomPageWidth());
  EXPECT_DOUBLE_EQ(a.CustomPageHeight(), b.CustomPageHeight());
  EXPECT_EQ(a.FGridInfoPresent, b.FGridInfoPresent);
  EXPECT_EQ(a.FGridID, b.FGridID);
  EXPECT_EQ(a.FGridRows, b.FGridRows);
  EXPECT_EQ(a.FGridColumns, b.FGridColumns);
  for (auto [x, y] : {std::pair{a.FGridLeft, b.FGridLeft}, {a.FGridTop, b.FGridTop},
                      {a.FGridWidth, b.FGridWidth}, {a.FGridHeight, b.FGridHeight},
                      {a.FGridDistH, b.FGridDistH}, {a.FGridDistV, b.FGridDistV}})
    EXPECT_DOUBLE_EQ(x, y);
  // The loop below indexes both lists, so unequal sizes must stop here. ASSERT leaves this helper
  // alone; the calling test goes on.
  ASSERT_EQ(a.FPlacedItems.size(), b.FPlacedItems.size());
  for (size_t i = 0; i < a.FPlacedItems.size(); ++i) {
    SCOPED_TRACE(i);
    const TPlacedPrintItem& p = *a.FPlacedItems[i];
    const TPlacedPrintItem& q = *b.FPlacedItems[i];
    EXPECT_EQ(p.FItem->FKind, q.FItem->FKind);
    EXPECT_EQ(p.FAligned, q.FAligned);
    EXPECT_DOUBLE_EQ(p.FLeft, q.FLeft);
    EXPECT_DOUBLE_EQ(p.FTop, q.FTop);
    EXPECT_DOUBLE_EQ(p.Width(), q.Width());
    EXPECT_DOUBLE_EQ(p.Height(), q.Height());
    EXPECT_EQ(p.FAlignWith, q.FAlignWith);
    EXPECT_EQ(p.FAlignTo, q.FAlignTo);
  }
}

// Every saved file starts with these bytes, up to the Name attribute, so a change to the
// declaration, description or version shows up in each exact comparison.
const char kHeader[] =
    "<?xml version=\"1.0\"?>\n<Layout Description=\"Mirefold Software Open Print Layout file\" "
    "Version=\"5.0\" ";

TEST(LayoutValues, RealsAreWrittenWithThreeDecimalsAndSevenDigits) {
  // Seven significant digits are kept first, then three decimals are written: 12345.6789 becomes
  // 12345.68 and then 12345.680. 9999999.6 rounds up to an eighth digit and so changes to the
  // exponent form, with three exponent digits. A result of zero carries no minus sign, and values
  // that are not finite are written as zero.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {4.7, "4.700"},
      {120, "120.000"},
      {12345.6789, "12345.680"},
      {0, "0.000"},
      {-0.0, "0.000"},
      {-0.0004, "0.000"},
      {0.0005, "0.001"},
      {0.0625, "0.063"},         // a decimal half rounds away from zero
      {1.0005, "1.000"},         // stored just below the half
      {3.0005, "3.001"},         // stored just above it
      {-2.5, "-2.500"},
      {-117.0625, "-117.063"},
      {1234567.891, "1234568.000"},  // seven significant digits
      {9999999.4, "9999999.000"},
      {9999999.6, "1.000000E+007"},
      {12345678.9, "1.234568E+007"},
      {std::numeric_limits<double>::quiet_NaN(), "0.000"},
      {std::numeric_limits<double>::infinity(), "0.000"},
  };
  // One table serves both runs, so the comma locale has to give the very same text as the default
  // one.
  const auto check = [&] {
    for (const auto& c : cases) EXPECT_EQ(FormatLayoutReal(c.value), c.text) << c.value;
  };
  check();
  layouttest::CommaLocale comma;
  check();
  // Skipping comes last so that both runs have been checked. Without such a locale the second run
  // proves nothing about commas, and the skip says so.
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma on this machine";
}

TEST(LayoutValues, ReadingNumbersBooleansAndIntegers) {
  // The two failures are kept apart because loading treats them differently: text that is no
  // number counts as 0, while an infinite, NaN or overflowing value makes the file unreadable.
  // Spaces around a number are accepted, inside it they are not.
  const struct {
    const char* text;
    LayoutReal::Kind kind;
    double value;
  } reals[] = {
      {"4.700", LayoutReal::Number, 4.7},   {" 12345.680 ", LayoutReal::Number, 12345.68},
      {"+1.5", LayoutReal::Number, 1.5},    {"-2", LayoutReal::Number, -2},
      {".5", LayoutReal::Number, 0.5},      {"1.234568E+007", LayoutReal::Number, 12345680},
      {"4,7", LayoutReal::NotANumber, 0},   {"abc", LayoutReal::NotANumber, 0},
      {"", LayoutReal::NotANumber, 0},      {"0x10", LayoutReal::NotANumber, 0},
      {"+-1", LayoutReal::NotANumber, 0},   {"1 2", LayoutReal::NotANumber, 0},
      {"inf", LayoutReal::NotFinite, 0},    {"-Infinity", LayoutReal::NotFinite, 0},
      {"nan", LayoutReal::NotFinite, 0},    {"1e400", LayoutReal::NotFinite, 0},
  };
  layouttest::CommaLocale comma;  // reading ignores the locale as well
  for (const auto& c : reals) {
    const LayoutReal r = ParseLayoutReal(QString::fromLatin1(c.text));
    EXPECT_EQ(r.kind, c.kind) << c.text;
    // On a failure just the kind is checked; the value in the table is a filler.
    if (c.kind == LayoutReal::Number) {
      EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    }
  }

  EXPECT_EQ(ParseLayoutInteger(u" -12 "), -12);
  EXPECT_EQ(ParseLayoutInteger(u"2147483647"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int constant.
  EXPECT_EQ(ParseLayoutInteger(u"-2147483648"), -2147483647 - 1);
  // One past the largest int has to fail instead of wrapping round to a negative number, and a
  // fraction or exponent is not cut down to its whole part.
  for (const char16_t* bad : {u"", u"1.5", u"2147483648", u"99999999999999999999", u"x", u"-", u"1e3"})
    EXPECT_FALSE(ParseLayoutInteger(bad).has_value()) << QString::fromUtf16(bad).toStdString();

  // The words match in any letter case and -1 and 0 are read as numbers; other text gives no value
  // at all, which a caller can tell from false.
  EXPECT_EQ(ParseLayoutBoolean(u"True"), true);
  EXPECT_EQ(ParseLayoutBoolean(u"fALSE"), false);
  EXPECT_EQ(ParseLayoutBoolean(u"-1"), true);
  EXPECT_EQ(ParseLayoutBoolean(u"0"), false);
  EXPECT_FALSE(ParseLayoutBoolean(u"yes").has_value());
  EXPECT_FALSE(ParseLayoutBoolean(u"").has_value());
}

TEST(LayoutFile, WritesTheExactFormat) {
  auto l = TPrintLayout::CreateNew("Front and back on A4", 1, 2, DefaultKinds());
  l->SetPrinterPageSize(false);
  l->SetCustomPageSize(210, 297);
  l->AddItem(1, 0, 38, 10, 0, 0, 0, 0);
  l->AddItem(3, 1, 0, 0, 0, 0, 0, 1);
  l->AddItem(7, 2, 4.7, 0, 0, 0, 0, 0);
  // Sizes of 0 are written as they are, and a label's ID carries its kind. Attribute order,
  // indentation and the final line break count too, since the comparison is byte for byte.
  const QByteArray want = QByteArray(kHeader) +
      "Name=\"Front and back on A4\" Units=\"2\" MediaType=\"0\" Orientation=\"1\" "
      "PrinterPageSize=\"False\" CustomPageWidth=\"210.000\" CustomPageHeight=\"297.000\">\n"
      "  <Front ID=\"1\" Aligned=\"0\" Left=\"38.000\" Top=\"10.000\" Width=\"0.000\" Height=\"0.000\" "
      "AlignWith=\"0\" AlignTo=\"0\"/>\n"
      "  <Back ID=\"3\" Aligned=\"1\" Left=\"0.000\" Top=\"0.000\" Width=\"0.000\" Height=\"0.000\" "
      "AlignWith=\"0\" AlignTo=\"1\"/>\n"
      "  <Bus_Card ID=\"7\" Aligned=\"2\" Left=\"4.700\" Top=\"0.000\" Width=\"0.000\" Height=\"0.000\" "
      "AlignWith=\"0\" AlignTo=\"0\"/>\n"
      "</Layout>\n";
  EXPECT_EQ(l->SaveToBytes(), want);

  // Grid data follows the page attributes, and only when present.
  auto g = TPrintLayout::CreateNew("2 fronts", 2, 0, DefaultKinds());
  // This layout has no labels, so its root element closes itself with a slash instead of a
  // separate end tag.
  g->SetGridInfo(1, 1, 2, 0.5, 0.25, 4.75, 4.7, 0.1, 0);
  const QByteArray wantGrid = QByteArray(kHeader) +
      "Name=\"2 fronts\" Units=\"0\" MediaType=\"0\" Orientation=\"2\" PrinterPageSize=\"True\" "
      "CustomPageWidth=\"0.000\" CustomPageHeight=\"0.000\" GridInfoPresent=\"True\" GridID=\"1\" "
      "GridRows=\"1\" GridColumns=\"2\" GridLeft=\"0.500\" GridTop=\"0.250\" GridWidth=\"4.750\" "
      "GridHeight=\"4.700\" GridDistH=\"0.100\" GridDistV=\"0.000\"/>\n";
  EXPECT_EQ(g->SaveToBytes(), wantGrid);
}

TEST(LayoutFile, RoundTripOfEveryAttributeUnderAnyLocale) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto kinds = DefaultKinds();
  auto original = FullLayout(kinds);

  for (bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "comma locale" : "C locale");
    // The pointer lets the comma locale exist in the second pass alone; it is destroyed at the end
    // of that pass, after the checks below.
    std::unique_ptr<layouttest::CommaLocale> locale;
    if (comma) locale = std::make_unique<layouttest::CommaLocale>();
    const QString path = dir.filePath(comma ? "sub/folder/comma.xml" : "plain.xml");
    original->SaveToFile(path);  // creates missing folders
    const QByteArray bytes = ReadAll(path);
    // With a decimal comma a value such as 120 would be written as 120,000, which this search
    // finds.
    EXPECT_FALSE(bytes.contains(",000")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Left=\"4.700\" Top=\"-3.125\"")) << bytes.constData();

    auto back = TPrintLayout::Create(path, kinds);
    EXPECT_EQ(back->FFileName, path);
    ExpectSameStoredValues(*original, *back);
    // Label 4 was switched off in the original, yet loads switched on, since a loaded label starts
    // enabled.
    for (const auto& p : back->FPlacedItems) EXPECT_TRUE(p->FEnabled);
    // Writing the loaded layout again must give the same bytes, so repeated loading and saving
    // does not let the numbers drift.
    EXPECT_EQ(back->SaveToBytes(), bytes);
    if (comma) {
      // Loading and saving must not buy their decimal point by changing the program's locale: Qt's
      // and the C library's are both still the comma one.
      EXPECT_EQ(QLocale().decimalPoint(), ",");
      if (locale->Active()) {
        EXPECT_EQ(std::localeconv()->decimal_point[0], ',');
      }
    }
  }
}

TEST(LayoutFile, AbsentOptionalAttributesTakeDefaults) {
  QTemporaryDir dir;
  const QString path = dir.filePath("min.xml");
  // MediaType, the grid data and the label's size are missing here. Two lengths are present but
  // unreadable, x and 4,7, and these count as 0 instead of failing the file.
  ASSERT_TRUE(WriteFile(path,
                        "<Layout Name=\"m\" Units=\"1\" Orientation=\"1\" PrinterPageSize=\"true\" "
                        "CustomPageWidth=\"x\" CustomPageHeight=\"29.7\">"
                        "<A ID=\"4\" Aligned=\"0\" Left=\"1\" Top=\"4,7\" AlignWith=\"0\" AlignTo=\"0\"/>"
                        "</Layout>"));
  // The layout starts in inches with a media type and a grid, so the checks can tell a value that
  // was reset from one that was never set.
  auto l = TPrintLayout::CreateNew("old", 1, 0, DefaultKinds());
  l->SetMediaType(5);
  l->SetGridInfo(1, 1, 1, 1, 1, 1, 1, 1, 1);
  l->LoadFromFile(path);
  EXPECT_EQ(l->FName, "m");
  EXPECT_EQ(l->FMediaType, 0);
  EXPECT_FALSE(l->FGridInfoPresent);
  EXPECT_NEAR(l->FGridLeft, 2.54, 1e-12);  // not read, but converted to the file's unit
  EXPECT_EQ(l->CustomPageWidth(), 0);       // no number
  EXPECT_DOUBLE_EQ(l->CustomPageHeight(), 29.7);
  ASSERT_EQ(l->FPlacedItems.size(), 1u);
  EXPECT_EQ(l->FPlacedItems[0]->FTop, 0);
  EXPECT_EQ(l->FPlacedItems[0]->Width(), 0);
  EXPECT_EQ(l->FPlacedItems[0]->Height(), 0);
}

TEST(LayoutFile, AnyDocumentElementNameAndUnknownKinds) {
  QTemporaryDir dir;
  const QString path = dir.filePath("other.xml");
  // Element names carry no meaning on reading: the ID attribute gives the kind, and just the
  // direct children of the root are labels. Comments, processing instructions and text are passed
  // over.
  ASSERT_TRUE(WriteFile(path,
                        "<?xml version=\"1.0\"?><!-- made by hand -->\n"
                        "<Sheet Name=\"n\" Units=\"2\" Orientation=\"2\" PrinterPageSize=\"False\" "
                        "CustomPageWidth=\"210\" CustomPageHeight=\"297\">\n"
                        "  <Disk ID=\"4\" Aligned=\"0\" Left=\"10\" Top=\"10\" Width=\"120\" Height=\"40\" "
                        "AlignWith=\"0\" AlignTo=\"0\"><nested ID=\"1\"/>text</Disk>\n"
                        "  <?pi ignored?><!-- comment -->\n"
                        "  <X ID=\"9\" Aligned=\"0\" Left=\"0\" Top=\"0\" AlignWith=\"0\" AlignTo=\"0\"/>\n"
                        "  <Y ID=\"0\" Aligned=\"0\" Left=\"0\" Top=\"0\" AlignWith=\"0\" AlignTo=\"0\"/>\n"
                        "  <Z ID=\"1\" Aligned=\"1\" Left=\"0\" Top=\"0\" AlignWith=\"2\" AlignTo=\"1\"/>\n"
                        "</Sheet>\n"));
  auto l = TPrintLayout::Create(path, DefaultKinds());
  EXPECT_EQ(l->FOrientation, 2);
  ASSERT_EQ(l->FPlacedItems.size(), 2u);  // the nested element is no label, kinds 9 and 0 are dropped
  EXPECT_EQ(l->FPlacedItems[1]->FItem->FKind, 1);
  // In the file Z is the fourth child and points to Y at index 2. With X and Y dropped the list
  // ends at index 1, and the stored number is not adjusted.
  EXPECT_EQ(l->FPlacedItems[1]->FAlignWith, 2);  // as written: it counted the dropped labels
  // Index 2 names no label any more: the label stays at its stored place.
  EXPECT_EQ(l->FPlacedItems[1]->GetTop(), 0);
}

TEST(LayoutFile, MissingRequiredAttributeFailsAndKeepsTheLayout) {
  const char* const rootAttrs[] = {"Name", "Units", "Orientation", "PrinterPageSize",
                                   "CustomPageWidth", "CustomPageHeight"};
  const char* const childAttrs[] = {"ID", "Aligned", "Left", "Top", "AlignWith", "AlignTo"};
  // Builds a valid file and takes out the attributes named, an empty name taking out nothing. The
  // grid lengths are left out on purpose: they are optional, unlike GridID, GridRows and
  // GridColumns once GridInfoPresent is true.
  const auto makeFile = [](const QString& dropRoot, const QString& dropChild, const QString& gridDrop) {
    QString root = "Name=\"n\" Units=\"2\" Orientation=\"1\" PrinterPageSize=\"True\" "
                   "CustomPageWidth=\"1\" CustomPageHeight=\"1\" GridInfoPresent=\"True\" GridID=\"1\" "
                   "GridRows=\"1\" GridColumns=\"1\"";
    QString child = "ID=\"1\" Aligned=\"0\" Left=\"1\" Top=\"1\" AlignWith=\"0\" AlignTo=\"0\"";
    for (const QString& a : {dropRoot, gridDrop})
      if (!a.isEmpty()) root.remove(QRegularExpression(" ?\\b" + a + "=\"[^\"]*\""));
    // The word boundary and the equals sign make the pattern match a whole attribute name, not the
    // tail of a longer one.
    if (!dropChild.isEmpty()) child.remove(QRegularExpression(" ?\\b" + dropChild + "=\"[^\"]*\""));
    return ("<Layout " + root + "><Front " + child + "/></Layout>").toUtf8();
  };

  QTemporaryDir dir;
  const QString path = dir.filePath("l.xml");
  std::vector<std::pair<QString, QByteArray>> files;
  for (const char* a : rootAttrs) files.push_back({a, makeFile(a, "", "")});
  for (const char* a : childAttrs) files.push_back({QString("child ") + a, makeFile("", a, "")});
  for (const char* a : {"GridID", "GridRows", "GridColumns"}) files.push_back({a, makeFile("", "", a)});
  // An integer that is no integer is as bad as a missing one.
  files.push_back({"ID 1.5", QByteArray(makeFile("", "", "")).replace("ID=\"1\"", "ID=\"1.5\"")});
  files.push_back({"Units x", QByteArray(makeFile("", "", "")).replace("Units=\"2\"", "Units=\"x\"")});
  // The Custom after the quote picks out PrinterPageSize; GridInfoPresent is true as well but is
  // followed by GridID, so it stays.
  files.push_back({"Boolean", QByteArray(makeFile("", "", "")).replace("\"True\" Custom", "\"maybe\" Custom")});

  // The complete file has to load, otherwise the failures below could come from something other
  // than the attribute under test.
  ASSERT_NO_THROW(TPrintLayout::CreateNew("x", 1, 0, DefaultKinds())->LoadFromBytes(makeFile("", "", "")));
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what.toStdString());
    ASSERT_TRUE(WriteFile(path, bytes));
    auto l = TPrintLayout::CreateNew("kept", 1, 0, DefaultKinds());
    l->AddItem(3, 0, 1, 2, 3, 4, 0, 0);
    const QByteArray before = l->SaveToBytes();
    // Caught by hand instead of with EXPECT_THROW because the error's file name and message are
    // checked as well.
    try {
      l->LoadFromFile(path);
      ADD_FAILURE() << "no error";
    } catch (const LayoutFileError& e) {
      EXPECT_EQ(e.FileName(), path);
      EXPECT_FALSE(e.Message().isEmpty());
    }
    // A load that fails must leave the layout untouched, so values may be taken over only after
    // the whole file has been read and checked.
    EXPECT_EQ(l->SaveToBytes(), before);
  }
}

TEST(LayoutFile, RefusesDamagedAndHostileFiles) {
  const QByteArray good =
      "<Layout Name=\"n\" Units=\"2\" Orientation=\"1\" PrinterPageSize=\"True\" "
      "CustomPageWidth=\"210\" CustomPageHeight=\"297\">"
      "<Front ID=\"1\" Aligned=\"0\" Left=\"10\" Top=\"10\" Width=\"100\" Height=\"100\" "
      "AlignWith=\"0\" AlignTo=\"0\"/></Layout>";
  // Each call changes a copy of the good file. If the text to replace did not occur, the file
  // would stay valid and the case would fail for lack of an error.
  const auto with = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
  QByteArray many = "<Layout Name=\"n\" Units=\"2\" Orientation=\"1\" PrinterPageSize=\"True\" "
                    "CustomPageWidth=\"0\" CustomPageHeight=\"0\">";
  // The <= gives one label more than the limit, the smallest number that must be refused.
  for (int i = 0; i <= kMaxPlacedLabels; ++i)
    many += "<F ID=\"1\" Aligned=\"0\" Left=\"0\" Top=\"0\" AlignWith=\"0\" AlignTo=\"0\"/>";
  many += "</Layout>";

  // AlignWith 4294967296 is 2 to the power of 32 and would become a valid 0 if cut to 32 bits. The
  // oversized file is the good one followed by spaces, which XML allows there, so its size alone
  // is the reason to refuse it.
  const std::pair<const char*, QByteArray> cases[] = {
      {"truncated", good.left(good.size() - 5)},
      {"not XML", "this is no layout"},
      {"empty", ""},
      {"two roots", good + good},
      {"unclosed child", with("/></Layout>", "></Layout>")},
      {"infinite width", with("Width=\"100\"", "Width=\"inf\"")},
      {"NaN left", with("Left=\"10\"", "Left=\"nan\"")},
      {"overflowing top", with("Top=\"10\"", "Top=\"1e999\"")},
      {"absurd page", with("CustomPageWidth=\"210\"", "CustomPageWidth=\"99999\"")},
      {"absurd position", with("Left=\"10\"", "Left=\"-3000\"")},
      {"negative size", with("Height=\"100\"", "Height=\"-1\"")},
      {"integer beyond 32 bits", with("AlignWith=\"0\"", "AlignWith=\"4294967296\"")},
      {"too many labels", many},
      {"too large", good + QByteArray(kMaxLayoutFileBytes, ' ')},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("bad.xml");
  ASSERT_TRUE(WriteFile(path, good));
  ASSERT_NO_THROW(TPrintLayout::Create(path, DefaultKinds()));
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(WriteFile(path, bytes));
    auto l = TPrintLayout::CreateNew("kept", 2, 1, DefaultKinds());
    l->AddItem(1, 0, 5, 6, 0, 0, 0, 0);
    const QByteArray before = l->SaveToBytes();
    EXPECT_THROW(l->LoadFromFile(path), LayoutFileError);
    EXPECT_EQ(l->SaveToBytes(), before);
    // Create has no earlier layout to fall back on, so it must throw as well and not return one
    // that is half filled.
    EXPECT_THROW(TPrintLayout::Create(path, DefaultKinds()), LayoutFileError);
  }
}

TEST(LayoutFile, MissingFileChangesNothing) {
  QTemporaryDir dir;
  auto l = FullLayout(DefaultKinds());
  const QByteArray before = l->SaveToBytes();
  // An absent file is no error, unlike a damaged one: the call returns and the layout keeps its
  // values. Reload, which takes its path from FFileName, behaves the same way.
  l->LoadFromFile(dir.filePath("absent.xml"));
  EXPECT_EQ(l->SaveToBytes(), before);
  l->FFileName = dir.filePath("absent.xml");
  l->Reload();
  EXPECT_EQ(l->SaveToBytes(), before);
}

TEST(LayoutFile, OtherEncodingsAndTextsXmlCannotHold) {
  QTemporaryDir dir;
  const auto kinds = DefaultKinds();
  // A file stored as UTF-16 with a byte order mark reads as well.
  auto l = FullLayout(kinds);
  QString text = QString::fromUtf8(l->SaveToBytes());
  // The declaration has to name the new encoding, or it would contradict the bytes that follow.
  text.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  const QByteArray wide = utf16.encode(text);
  auto fromWide = TPrintLayout::CreateNew("x", 1, 0, kinds);
  fromWide->LoadFromBytes(wide);
  ExpectSameStoredValues(*l, *fromWide);

  // Control characters in a name are dropped, so the file stays readable.
  l->SetName(QString("A\x01\x1f" "B") + QChar(0xFFFE) + QChar(0xDC00) + "C\t");
  const QString path = dir.filePath("ctl.xml");
  l->SaveToFile(path);
  auto back = TPrintLayout::Create(path, kinds);
  // A tab is allowed in XML and survives. The two control characters, U+FFFE and the lone half of
  // a surrogate pair are not, and are left out.
  EXPECT_EQ(back->FName, "ABC\t");
}

TEST(LayoutFile, ElementNamesFollowTheLanguage) {
  // The two functions apply to the whole program: the first supplies the element names for saving,
  // the second the names of a layout's own kinds.
  SetPrintKindNameSources(
      [](int kind) {
        if (kind == 2) return QString::fromUtf8("Unutrašnja");
        // An empty answer falls back to the built-in name, hence Back in the file.
        if (kind == 3) return QString();  // a language without this text
        return QStringLiteral("K %1").arg(kind);
      },
      [](int kind) { return QStringLiteral("Part %1").arg(kind); });
  auto l = TPrintLayout::CreateNew("lang", 1, 0, DefaultKinds());
  l->AddItem(2, 0, 1, 1, 0, 0, 0, 0);
  l->AddItem(3, 0, 2, 2, 0, 0, 0, 0);
  l->AddItem(7, 0, 3, 3, 0, 0, 0, 0);
  const QByteArray bytes = l->SaveToBytes();
  // Created while the sources are still set, since its kinds take their names at this point.
  auto own = TPrintLayout::CreateFromFile(QString());
  // Reset before the checks so that later tests get the built-in names even if this one fails.
  SetPrintKindNameSources(nullptr, nullptr);

  // Letters outside the plain alphabet, spaces and digits turn into underscores: K 7 is written as
  // K__.
  EXPECT_TRUE(bytes.contains("<Unutra_nja ID=\"2\"")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("<Back ID=\"3\"")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("<K__ ID=\"7\"")) << bytes.constData();
  EXPECT_EQ(own->FItems[1]->FName, "Part 2");

  auto back = TPrintLayout::CreateNew("x", 1, 0, DefaultKinds());
  // Reading happens under other names than writing did; the labels are still recognised because
  // the ID decides.
  back->LoadFromBytes(bytes);
  ExpectSameStoredValues(*l, *back);
}

TEST(LayoutFolder, UnreadableFilesAreSkippedWithAWarning) {
  QTemporaryDir dir;
  const auto kinds = DefaultKinds();
  auto a = TPrintLayout::CreateNew("Alpha", 1, 2, kinds);
  a->AddItem(4, 2, 105, 80, 117, 41, 0, 0);
  // File names and layout names sort in opposite order here, so the result shows which of them is
  // used. The second file also has its extension in capitals.
  a->SaveToFile(dir.filePath("b.xml"));
  auto z = TPrintLayout::CreateNew("Zeta", 1, 2, kinds);
  z->SaveToFile(dir.filePath("A.XML"));
  ASSERT_TRUE(WriteFile(dir.filePath("broken.xml"), "<Layout Name=\"half"));
  ASSERT_TRUE(WriteFile(dir.filePath("notes.txt"), "not a layout"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
  // Opening a pipe for reading waits until someone writes to it, so the loader has to look at the
  // file type first or this test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.xml")).constData(), 0600), 0);

  QStringList warnings;
  const TPrintLayoutArray shared = LoadLayoutsFromFolder(dir.path(), kinds, &warnings);
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0]->FName, "Zeta");  // sorted by file name, any letter case
  EXPECT_EQ(shared[1]->FName, "Alpha");
  EXPECT_EQ(shared[1]->FItems, kinds);
  // Just the broken layout is reported. The text file, the folder and the pipe are passed over
  // without a warning.
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains("broken.xml"));

  // With no kinds given, each layout gets eight of its own instead of sharing the caller's. The
  // warning list may be left out.
  const TPrintLayoutArray own = LoadLayoutsFromFolder(dir.path(), {});
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[1]->FItems.size(), 8u);
  EXPECT_NE(own[1]->FItems, kinds);
  EXPECT_EQ(own[1]->FPlacedItems[0]->Width(), 117);

  EXPECT_TRUE(LoadLayoutsFromFolder(dir.filePath("absent"), kinds).empty());
  // Named directly, a pipe or a folder is refused rather than waited on.
  EXPECT_THROW(TPrintLayout::Create(dir.filePath("pipe.xml"), kinds), LayoutFileError);
  EXPECT_THROW(TPrintLayout::Create(dir.filePath("folder.xml"), kinds), LayoutFileError);
}

TEST(LayoutFolder, SaveOfANewLayoutNamesItsFile) {
  QTemporaryDir dir;
  // Redirects saving for the whole program to the temporary folder; it is put back below before
  // any check can end the test.
  shell::SetUserDataFolderForTesting(dir.path());
  const auto kinds = DefaultKinds();
  auto first = TPrintLayout::CreateNew("My: layout", 1, 0, kinds);
  // Without a file name Save derives one from the layout's name, dropping the colon, and remembers
  // it in FFileName.
  first->Save();
  auto second = TPrintLayout::CreateNew("My: layout", 1, 0, kinds);
  // The name is already taken on disk, so a number is added instead of overwriting the first
  // layout.
  second->Save();
  second->SetName("renamed");
  second->Save();  // keeps its file
  shell::SetUserDataFolderForTesting(QString());

  const QString folder = dir.path() + "/Layouts/";
  EXPECT_EQ(first->FFileName, folder + "My layout.xml");
  EXPECT_EQ(second->FFileName, folder + "My layout (2).xml");
  EXPECT_EQ(TPrintLayout::Create(second->FFileName, kinds)->FName, "renamed");
  // Two files and no third: the renamed layout was saved over its own file.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST(LayoutFolder, FailedWriteIsReported) {
  QTemporaryDir dir;
  const auto kinds = DefaultKinds();
  // The folder to write into is a file: the write fails with an error.
  ASSERT_TRUE(WriteFile(dir.filePath("file"), "x"));
  auto l = FullLayout(kinds);
  // Saving creates missing folders, but none can be created beneath a plain file.
  EXPECT_THROW(l->SaveToFile(dir.filePath("file/sub/l.xml")), LayoutFileError);
  // The target is a folder: nothing is replaced.
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.xml"));
  EXPECT_THROW(l->SaveToFile(dir.filePath("taken.xml")), LayoutFileError);
  EXPECT_TRUE(QFileInfo(dir.filePath("taken.xml")).isDir());
}

// A layout file is a few hundred bytes, small enough to sit in the file layer's write buffer
// until the end: when that last write fails (a full disc), the earlier file stays as it was and
// the error gives the system's reason.
TEST(LayoutFolder, AFailedLastWriteKeepsTheEarlierFile) {
  QTemporaryDir dir;
  const auto kinds = DefaultKinds();
  const QString path = dir.filePath("l.xml");
  auto l = FullLayout(kinds);
  l->SaveToFile(path);
  const QByteArray before = ReadAll(path);
  l->SetName("changed");
  // Stays empty if no error is thrown, so the check for the system's reason below fails in that
  // case too.
  QString message;
  {
    // Half the earlier size is too small for the new content, so the write must fail. The block
    // ends the limit before the results are read.
    testsupport::FileSizeLimit limit(before.size() / 2);
    ASSERT_TRUE(limit.Active());
    try {
      l->SaveToFile(path);
    } catch (const LayoutFileError& e) {
      message = e.Message();
    }
  }
  EXPECT_TRUE(message.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << message.toStdString();
  EXPECT_EQ(ReadAll(path), before);
  // No partly written temporary file may be left beside the layout.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"l.xml"});
}

}  // namespace
