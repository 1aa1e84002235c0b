#pragma once
// Merge fields: named fields and records of values that a design's texts are filled from,
// one printed copy per record. A text names a field between two "%%" pairs (%%FIELD_1%%);
// names match without regard to letter case.
#include <QDataStream>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/stream/lost_text.h"
#include "platform/codepage/codepage.h"

class TCDLabel;
class TCustomFields;

// The merge block of a document stream is damaged (a count or a length runs past the data,
// or the table would be absurdly large). Nothing was changed.
class TMergeBlockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record: one value per field and whether its copy has been printed.
class TCustomRecord {
 public:
  explicit TCustomRecord(TCustomFields* fields = nullptr);

  TCustomFields* Fields() const { return FFields; }
  int ValueCount() const { return static_cast<int>(FValues.size()); }
  // Empty for an index outside the values.
  QString GetValue(int index) const;
  // Stores the value when the index is within the values, else nothing.
  void SetValue(int index, const QString& value);
  // The value of the field that IndexOfField finds for Name; empty when there is none.
  QString GetValueByName(const QString& name) const;

  // The record of the merge block: Byte printed flag, Int32 value count, the values as
  // Int32 length + ANSI bytes in the code page (see TCustomFields::SaveToStream). Reading keeps
  // as many values as the owner has fields (all of them for a record without owner) and throws
  // TMergeBlockError when the data runs short.
  void SaveToStream(QDataStream& stream, int codePage = codepage::AnsiCodePage(),
                    TLostTexts* lost = nullptr) const;
  void LoadFromStream(QDataStream& stream, int codePage = codepage::AnsiCodePage());

  // This record's copy has been printed; false for a new record.
  bool Printed() const { return FPrinted; }
  void SetPrinted(bool value) { FPrinted = value; }

 private:
  friend class TCustomFields;
  bool FPrinted = false;
  TCustomFields* FFields;
  QStringList FValues;
};

class TCustomFields {
 public:
  // A new field is named this followed by its 1-based position.
  static constexpr char kFieldPrefix[] = "FIELD_";
  // Limits on what a merge block may declare; more is refused as damaged.
  static constexpr int kMaxFieldCount = 99999;
  static constexpr qint64 kMaxCells = 4'000'000;  // fields x records

  // No fields, no records. Label is the owning design (not owned; may be null).
  explicit TCustomFields(TCDLabel* label = nullptr);
  ~TCustomFields();
  TCustomFields(const TCustomFields&) = delete;
  TCustomFields& operator=(const TCustomFields&) = delete;

  TCDLabel* Label() const { return FLabel; }
  int FieldCount() const { return static_cast<int>(FFieldNames.size()); }
  int RecordCount() const { return static_cast<int>(FRecords.size()); }
  // nullptr for an index outside the records.
  TCustomRecord* GetRecord(int index) const;
  // Empty for an index outside the fields.
  QString GetFieldName(int index) const;
  // Resizes the names and every record's values together; fields added at the end are named
  // FIELD_n after their position, fields cut off lose their values.
  void SetFieldCount(int count);
  // Appends an unprinted record with one empty value per field.
  TCustomRecord* AddRecord();
  void ClearRecords();
  // The field a name or placeholder names ("%%TITLE%%", "%%title%%" and "TITLE" all find
  // TITLE), compared upper-cased; -1 when none.
  int IndexOfField(const QString& name) const;
  // The first record not yet printed, or nullptr.
  TCustomRecord* NextUnprinted() const;
  // Nothing to merge: no field; or one field and no record; or one field and one record
  // whose value is blank.
  bool IsEmpty() const;

  // Renames a field: every placeholder of the old name in the design's texts becomes one of
  // the new name (through the text rewriter below), and the field is named NewName
  // upper-cased. Nothing happens for an index outside the fields or a name equal to the
  // current one.
  void RenameField(int index, const QString& newName);

  // How a rename reaches the design's texts: the label installs a function that hands the
  // rich-text source of each of its texts to the given rewrite and reloads the text from the
  // result. Without one, a rename changes the field's name only.
  using TRewrite = std::function<QString(const QString& rtfSource)>;
  using TTextRewriter = std::function<void(const TRewrite& rewrite)>;
  void SetTextRewriter(TTextRewriter rewriter) { FTextRewriter = std::move(rewriter); }

  // The merge block: Int32 field count, the names, Int32 record count, the records (see
  // TCustomRecord). Little-endian whatever the stream's byte order; names and values are ANSI
  // text in the code page (the system's unless given). A name or value that the code page
  // cannot hold whole is written with '?' in place of the missing characters and added to
  // lost when given. Loading clears the records; at the end of the stream it reads nothing
  // more and keeps the field names. A damaged block throws TMergeBlockError and changes
  // nothing.
  void SaveToStream(QDataStream& stream, int codePage = codepage::AnsiCodePage(),
                    TLostTexts* lost = nullptr) const;
  void LoadFromStream(QDataStream& stream, int codePage = codepage::AnsiCodePage());

 private:
  TCDLabel* FLabel;
  QStringList FFieldNames;
  std::vector<std::unique_ptr<TCustomRecord>> FRecords;
  TTextRewriter FTextRewriter;
};

// The rich-text source of a text with every placeholder replaced by the record's value, or
// unchanged when Record is null. Placeholders are found from left to right in one pass
// (a value is never searched again, so a value that holds a placeholder cannot loop); a
// placeholder that names no field is removed, and a "%%" without a closing pair takes the
// rest of the source but its last character with it. Values are inserted as rich text:
// '\', '{' and '}' escaped, other characters than ASCII as \uN?, tabs and line breaks as
// \tab and \line.
QString ReplaceCustomFields(const QString& rtfSource, const TCustomRecord* record);

// The rich-text source with every placeholder of OldName (matched as merging matches it,
// without regard to letter case) turned into a placeholder of NewName.
QString ReplaceFieldNameInRtf(const QString& rtfSource, const QString& oldName,
                              const QString& newName);

