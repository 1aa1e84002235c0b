// Reading and writing print layout files.
//
// <?xml version="1.0"?>
// <Layout Description="..." Version="5.0" Name="..." Units="2" MediaType="0" Orientation="1"
//         PrinterPageSize="False" CustomPageWidth="210.000" CustomPageHeight="297.000"
//         [GridInfoPresent="True" GridID=.. GridRows=.. GridColumns=.. GridLeft=.. GridTop=..
//          GridWidth=.. GridHeight=.. GridDistH=.. GridDistV=..]>
//   <Front ID="1" Aligned="0" Left="38.000" Top="10.000" Width="0.000" Height="0.000"
//          AlignWith="0" AlignTo="0"/>
// </Layout>
//
// Files come from other people and from the web: every value is checked, lengths must be
// finite and within reason, and a file that fails leaves the layout untouched.
#include "platform/base/file_io.h"
#include "printing/layout_values.h"
#include "printing/print_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Written to each file, but LoadFromBytes looks at neither this nor the version, so a file with
// other texts here still loads.
const QString kDescription = QStringLiteral("Mirefold Software Open Print Layout file");
const QString kVersion = QStringLiteral("5.0");

// Text that XML 1.0 can carry: control characters other than tab, line feed and carriage
// return, unpaired surrogates and the two non-characters U+FFFE and U+FFFF are dropped.
QString XmlSafeText(const QString& s) {
  // The stream writer's escaping cannot help with these characters: one of them in a layout's name
  // would make the file malformed, and it could not be loaded again. "A", U+0001, "B" comes out as
  // "AB".
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    const char16_t u = c.unicode();
    // A valid pair is copied whole and the index moved past its second half. A surrogate that
    // reaches the next test is therefore unpaired and is dropped.
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      out += c;
      out += s[++i];
      continue;
    }
    if (c.isSurrogate()) continue;
    if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
    if (u == 0xFFFE || u == 0xFFFF) continue;
    out += c;
  }
  return out;
}

// The element name is for human readers and changes with the language; loading goes by the ID
// attribute alone. A label without a kind arrives here as 0, which has no text in the language
// layer and so becomes "Label".
QString ElementNameOf(int kind) {
  QString name = XmlElementName(PrintKindName(kind));
  if (name.isEmpty()) {
    // A language without a text for the kind: fall back to the English names.
    static const char* const kEnglish[] = {"Front",   "Inside",  "Back",     "Disk",
                                           "DVDBox",  "Booklet", "Bus_Card", "Sleeve"};
    name = kind >= 1 && kind <= 8 ? QString::fromLatin1(kEnglish[kind - 1]) : QStringLiteral("Label");
  }
  return name;
}

// Values of the document element, read before anything is changed.
struct LayoutValues {
  QString name;
  int units = 0;
  int mediaType = 0;
  int orientation = 1;
  bool printerPageSize = true;
  double customPageWidth = 0;
  double customPageHeight = 0;
  bool gridInfoPresent = false;
  int gridID = 0, gridRows = 0, gridColumns = 0;
  double gridLeft = 0, gridTop = 0, gridWidth = 0, gridHeight = 0, gridDistH = 0, gridDistV = 0;
};

// One label as read, held back until the whole file has passed. The id is the kind number that
// AddItem looks up, not a position in the list.
struct LabelValues {
  int id = 0;
  int aligned = 0;
  double left = 0, top = 0, width = 0, height = 0;
  int alignWith = 0;
  int alignTo = 0;
};

// Turns attributes into checked values and reports failures under the file's name. It changes
// nothing in the layout, so any method may throw halfway through a file.
class Reader {
 public:
  Reader(const QString& fileName, int units) : fileName_(fileName), units_(units) {}

  // Has to run before the first length is read, because Length applies its limit in inches. A page
  // 297 millimetres high is about 11.7 inches and passes; taken as inches it would be refused.
  void SetUnits(int units) { units_ = units; }

  // Being noreturn, it lets callers use a parsed value right after the check without another
  // branch.
  [[noreturn]] void Fail(const QString& message) const { throw LayoutFileError(fileName_, message); }

  // Only a missing attribute fails here; an empty one goes on to the parser of its type. The
  // result is a view, so it must be used while the attribute list is alive.
  QStringView Required(const QXmlStreamAttributes& a, const QString& element, QLatin1StringView name) const {
    if (!a.hasAttribute(name))
      Fail(QStringLiteral("The element \"%1\" lacks the attribute \"%2\".").arg(element, name));
    return a.value(name);
  }

  // Checks the form, not the range: any integer passes. Odd values are dealt with where they are
  // used, for example an AlignWith that names no label ends the chain in ResolveInches.
  int Integer(const QXmlStreamAttributes& a, const QString& element, QLatin1StringView name) const {
    const QStringView text = Required(a, element, name);
    const std::optional<int> v = ParseLayoutInteger(text);
    if (!v)
      Fail(QStringLiteral("The attribute \"%1\" of \"%2\" is no integer: \"%3\".")
               .arg(name, element, Shown(text)));
    return *v;
  }

  bool Boolean(const QXmlStreamAttributes& a, const QString& element, QLatin1StringView name) const {
    const QStringView text = Required(a, element, name);
    const std::optional<bool> v = ParseLayoutBoolean(text);
    if (!v)
      Fail(QStringLiteral("The attribute \"%1\" of \"%2\" is not True or False: \"%3\".")
               .arg(name, element, Shown(text)));
    return *v;
  }

  // A length in the file's unit: text that is no number counts as 0; non-finite values and
  // lengths beyond what any sheet of paper measures are refused, and so are negative sizes.
  double Length(QStringView text, const QString& element, QLatin1StringView name, bool size) const {
    // The limit is 100 inches in either direction, so in millimetres 2500 passes and 2600 is
    // refused. Positions may be negative, since a label can hang to the left of or above its
    // target; only sizes must not be.
    const LayoutReal r = ParseLayoutReal(text);
    if (r.kind == LayoutReal::NotANumber) return 0;
    // Converted for the comparison only; the caller gets the value in the file's own unit.
    const double inches = r.value / LayoutUnitFactor(units_);
    if (r.kind == LayoutReal::NotFinite || std::fabs(inches) > kMaxLayoutLengthInches)
      Fail(QStringLiteral("The length \"%1\" of \"%2\" is out of range: \"%3\".")
               .arg(name, element, Shown(text)));
    if (size && r.value < 0)
      Fail(QStringLiteral("The size \"%1\" of \"%2\" is negative: \"%3\".").arg(name, element, Shown(text)));
    return r.value;
  }

  double RequiredLength(const QXmlStreamAttributes& a, const QString& element, QLatin1StringView name,
                        bool size) const {
    return Length(Required(a, element, name), element, name, size);
  }

  double OptionalLength(const QXmlStreamAttributes& a, const QString& element, QLatin1StringView name,
                        bool size) const {
    // A missing attribute gives 0, which for a label's width and height means the design's size.
    if (!a.hasAttribute(name)) return 0;
    return Length(a.value(name), element, name, size);
  }

 private:
  static QString Shown(QStringView text) {
    // Keeps a huge attribute from flooding the message: 41 characters are shown as the first 40
    // and three dots. The text is copied, so the exception does not depend on the reader's data.
    return text.size() > 40 ? text.left(40).toString() + QStringLiteral("...") : text.toString();
  }

  QString fileName_;
  int units_;
};

}  // namespace

// Builds the whole file in memory and leaves the layout alone. The enabled flag, the preview and
// the FNew mark are not written, so they do not survive a reload.
QByteArray TPrintLayout::SaveToBytes() const {
  QString body;
  QXmlStreamWriter w(&body);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);

  w.writeStartElement(QStringLiteral("Layout"));
  w.writeAttribute(QStringLiteral("Description"), kDescription);
  w.writeAttribute(QStringLiteral("Version"), kVersion);
  // The only free text in the file, and so the only value that needs XmlSafeText.
  w.writeAttribute(QStringLiteral("Name"), XmlSafeText(FName));
  w.writeAttribute(QStringLiteral("Units"), QString::number(FUnits));
  w.writeAttribute(QStringLiteral("MediaType"), QString::number(FMediaType));
  w.writeAttribute(QStringLiteral("Orientation"), QString::number(FOrientation));
  w.writeAttribute(QStringLiteral("PrinterPageSize"), FormatLayoutBoolean(FPrinterPageSize));
  w.writeAttribute(QStringLiteral("CustomPageWidth"), FormatLayoutReal(FCustomPageWidth));
  w.writeAttribute(QStringLiteral("CustomPageHeight"), FormatLayoutReal(FCustomPageHeight));
  // The grid attributes go out as a group, because LoadFromBytes demands GridID, GridRows and
  // GridColumns as soon as GridInfoPresent is True.
  if (FGridInfoPresent) {
    w.writeAttribute(QStringLiteral("GridInfoPresent"), FormatLayoutBoolean(true));
    w.writeAttribute(QStringLiteral("GridID"), QString::number(FGridID));
    w.writeAttribute(QStringLiteral("GridRows"), QString::number(FGridRows));
    w.writeAttribute(QStringLiteral("GridColumns"), QString::number(FGridColumns));
    w.writeAttribute(QStringLiteral("GridLeft"), FormatLayoutReal(FGridLeft));
    w.writeAttribute(QStringLiteral("GridTop"), FormatLayoutReal(FGridTop));
    w.writeAttribute(QStringLiteral("GridWidth"), FormatLayoutReal(FGridWidth));
    w.writeAttribute(QStringLiteral("GridHeight"), FormatLayoutReal(FGridHeight));
    w.writeAttribute(QStringLiteral("GridDistH"), FormatLayoutReal(FGridDistH));
    w.writeAttribute(QStringLiteral("GridDistV"), FormatLayoutReal(FGridDistV));
  }
  for (const auto& p : FPlacedItems) {
    if (!p) continue;
    const int kind = p->FItem ? p->FItem->FKind : 0;
    // The attributes written next belong to this element, which needs no end call of its own.
    w.writeEmptyElement(ElementNameOf(kind));
    w.writeAttribute(QStringLiteral("ID"), QString::number(kind));
    w.writeAttribute(QStringLiteral("Aligned"), QString::number(p->FAligned));
    // The stored position goes out, not GetLeft's result; together with AlignWith and AlignTo it
    // lets the attachment be resolved afresh after loading.
    w.writeAttribute(QStringLiteral("Left"), FormatLayoutReal(p->FLeft));
    w.writeAttribute(QStringLiteral("Top"), FormatLayoutReal(p->FTop));
    w.writeAttribute(QStringLiteral("Width"), FormatLayoutReal(p->Width()));
    w.writeAttribute(QStringLiteral("Height"), FormatLayoutReal(p->Height()));
    w.writeAttribute(QStringLiteral("AlignWith"), QString::number(p->FAlignWith));
    w.writeAttribute(QStringLiteral("AlignTo"), QString::number(p->FAlignTo));
  }
  w.writeEndElement();

  // The declaration names the version only; the bytes are UTF-8.
  QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\"?>\n");
  // Trimming drops white space that formatting puts around the element, so that it follows the
  // declaration directly. XML takes UTF-8 as the encoding when none is declared.
  QString text = body.trimmed();
  out += text.toUtf8();
  out += '\n';
  return out;
}

void TPrintLayout::SaveToFile(const QString& fileName) const {
  // The bytes are ready before the disk is touched. FFileName is not changed, so writing to
  // another path makes a copy and later calls of Save still use the layout's own file.
  const QByteArray bytes = SaveToBytes();
  const QFileInfo info(fileName);
  if (!QDir().mkpath(info.absolutePath()))
    throw LayoutFileError(fileName, QStringLiteral("The folder cannot be created."));
  QString why;
  if (!qfile::WriteFileAtomically(fileName, bytes, &why))
    throw LayoutFileError(fileName, QStringLiteral("The file cannot be written: %1").arg(why));
}

void TPrintLayout::LoadFromFile(const QString& fileName) {
  // A missing file is no error: Create relies on this to return a layout without labels for a name
  // that does not exist yet.
  if (fileName.isEmpty() || !QFileInfo::exists(fileName)) return;
  // Folders, pipes and devices are no layout files (a pipe would block the read). The file is
  // read by its size, after that is checked against the cap.
  QByteArray bytes;
  QString why;
  // Only Ok goes on to the parser. Missing covers a file that disappeared after the test above and
  // is treated the same way. Every other status throws before any member has changed.
  switch (qfile::ReadRegularFile(fileName, kMaxLayoutFileBytes, &bytes, &why)) {
    case qfile::ReadStatus::Ok: break;
    case qfile::ReadStatus::Missing: return;
    case qfile::ReadStatus::NotAFile: throw LayoutFileError(fileName, QStringLiteral("This is no file."));
    case qfile::ReadStatus::TooLarge:
      throw LayoutFileError(fileName, QStringLiteral("The file is too large for a print layout."));
    case qfile::ReadStatus::Failed:
      throw LayoutFileError(fileName, QStringLiteral("The file cannot be read: %1").arg(why));
  }
  LoadFromBytes(bytes, fileName);
}

// Works in two phases: everything is parsed and checked into local values first, and members are
// assigned only after the last check. A new check that can fail belongs in the first phase, or a
// bad file would leave the layout half replaced.
void TPrintLayout::LoadFromBytes(const QByteArray& bytes, const QString& fileName) {
  // Repeated here because bytes can also come straight from a caller, without LoadFromFile's
  // limit.
  if (bytes.size() > kMaxLayoutFileBytes)
    throw LayoutFileError(fileName, QStringLiteral("The file is too large for a print layout."));

  QXmlStreamReader xml(bytes);
  Reader r(fileName, FUnits);
  // Does not return, as Fail throws; the position is read from the parser at the moment of the
  // call.
  const auto parseError = [&]() {
    r.Fail(QStringLiteral("Line %1, column %2: %3")
               .arg(xml.lineNumber())
               .arg(xml.columnNumber())
               .arg(xml.errorString()));
  };

  // The document element, whatever its name.
  while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
  }
  // Tested first so that malformed text is reported with its line and column.
  if (xml.hasError()) parseError();
  if (!xml.isStartElement()) r.Fail(QStringLiteral("The file holds no print layout."));

  const QString root = xml.name().toString();
  const QXmlStreamAttributes a = xml.attributes();
  LayoutValues v;
  v.name = r.Required(a, root, QLatin1StringView("Name")).toString();
  v.units = r.Integer(a, root, QLatin1StringView("Units"));
  // From here on lengths are judged by the file's unit instead of the one the layout had before.
  r.SetUnits(v.units);
  v.mediaType = a.hasAttribute(QLatin1StringView("MediaType"))
                    ? r.Integer(a, root, QLatin1StringView("MediaType"))
                    : 0;
  v.orientation = r.Integer(a, root, QLatin1StringView("Orientation"));
  v.printerPageSize = r.Boolean(a, root, QLatin1StringView("PrinterPageSize"));
  v.customPageWidth = r.RequiredLength(a, root, QLatin1StringView("CustomPageWidth"), true);
  v.customPageHeight = r.RequiredLength(a, root, QLatin1StringView("CustomPageHeight"), true);
  // The presence test comes first because Boolean fails on a missing attribute. When the flag is
  // absent or False, the other grid attributes are not looked at, not even for errors.
  v.gridInfoPresent = a.hasAttribute(QLatin1StringView("GridInfoPresent")) &&
                      r.Boolean(a, root, QLatin1StringView("GridInfoPresent"));
  if (v.gridInfoPresent) {
    v.gridID = r.Integer(a, root, QLatin1StringView("GridID"));
    v.gridRows = r.Integer(a, root, QLatin1StringView("GridRows"));
    v.gridColumns = r.Integer(a, root, QLatin1StringView("GridColumns"));
    v.gridLeft = r.OptionalLength(a, root, QLatin1StringView("GridLeft"), false);
    v.gridTop = r.OptionalLength(a, root, QLatin1StringView("GridTop"), false);
    v.gridWidth = r.OptionalLength(a, root, QLatin1StringView("GridWidth"), true);
    v.gridHeight = r.OptionalLength(a, root, QLatin1StringView("GridHeight"), true);
    v.gridDistH = r.OptionalLength(a, root, QLatin1StringView("GridDistH"), false);
    v.gridDistV = r.OptionalLength(a, root, QLatin1StringView("GridDistV"), false);
  }

  // One placed label per child element; whatever the children hold is ignored.
  std::vector<LabelValues> labels;
  // Each child is consumed to its end below, so an end tag seen here can only close the document
  // element. Text and comments between labels are passed over. A file that breaks off yields
  // Invalid, which ends the loop with an error.
  for (;;) {
    const QXmlStreamReader::TokenType t = xml.readNext();
    if (t == QXmlStreamReader::Invalid) parseError();
    if (t == QXmlStreamReader::EndElement) break;  // of the document element
    if (t != QXmlStreamReader::StartElement) continue;
    // Tested before the label is added: number 10000 is accepted, number 10001 refused.
    if (static_cast<int>(labels.size()) >= kMaxPlacedLabels)
      r.Fail(QStringLiteral("The layout places more than %1 labels.").arg(kMaxPlacedLabels));
    const QString element = xml.name().toString();
    const QXmlStreamAttributes c = xml.attributes();
    LabelValues l;
    l.left = r.RequiredLength(c, element, QLatin1StringView("Left"), false);
    l.top = r.RequiredLength(c, element, QLatin1StringView("Top"), false);
    l.width = r.OptionalLength(c, element, QLatin1StringView("Width"), true);
    l.height = r.OptionalLength(c, element, QLatin1StringView("Height"), true);
    l.alignWith = r.Integer(c, element, QLatin1StringView("AlignWith"));
    l.alignTo = r.Integer(c, element, QLatin1StringView("AlignTo"));
    l.aligned = r.Integer(c, element, QLatin1StringView("Aligned"));
    l.id = r.Integer(c, element, QLatin1StringView("ID"));
    labels.push_back(l);
    // Must follow the reading of the attributes, as it moves the parser to the child's end tag.
    // Nested elements are skipped with it and never become labels.
    xml.skipCurrentElement();
    if (xml.hasError()) parseError();
  }
  // The rest of the file must be well-formed too.
  while (!xml.atEnd()) xml.readNext();
  // A second element after the document element, for instance, fails here, with the layout still
  // unchanged.
  if (xml.hasError()) parseError();

  // Everything is read: take it over.
  SetName(v.name);
  // Has to precede the grid data and the labels, because SetUnits rescales what the layout holds.
  // Done last, it would turn a Left of 38 millimetres into 965.2 when the layout was in inches
  // before.
  SetUnits(v.units);
  SetMediaType(v.mediaType);
  SetOrientation(v.orientation);
  SetPrinterPageSize(v.printerPageSize);
  SetCustomPageSize(v.customPageWidth, v.customPageHeight);
  FGridInfoPresent = v.gridInfoPresent;
  // Without grid data the old numbers stay in the fields, and FGridInfoPresent tells readers to
  // disregard them.
  if (v.gridInfoPresent) {
    FGridID = v.gridID;
    FGridRows = v.gridRows;
    FGridColumns = v.gridColumns;
    FGridLeft = v.gridLeft;
    FGridTop = v.gridTop;
    FGridWidth = v.gridWidth;
    FGridHeight = v.gridHeight;
    FGridDistH = v.gridDistH;
    FGridDistV = v.gridDistV;
  }
  // Destroys the former labels, so pointers to them that callers kept are no longer valid. The
  // kinds in FItems stay.
  FPlacedItems.clear();
  // Added in file order, since AlignWith counts positions in FPlacedItems. A label may name one
  // that comes later, because targets are looked up only when a position is asked for.
  for (const LabelValues& l : labels)
    AddItem(l.id, l.aligned, l.left, l.top, l.width, l.height, l.alignWith, l.alignTo);
}
