// Feeds arbitrary bytes to the merge-block reader; what it accepts must write back to the
// same table.
#include "core/document/custom_fields.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

static QString Dump(const TCustomFields& f) {
  QString s;
  for (int i = 0; i < f.FieldCount(); ++i) s += f.GetFieldName(i) + '|';
  for (int r = 0; r < f.RecordCount(); ++r) {
    const TCustomRecord* rec = f.GetRecord(r);
    s += rec->Printed() ? "\nP" : "\n-";
    if (rec->ValueCount() != f.FieldCount()) std::abort();
    for (int i = 0; i < rec->ValueCount(); ++i) s += rec->GetValue(i) + '|';
  }
  return s;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QBuffer in;
  in.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  in.open(QIODevice::ReadOnly);
  QDataStream s(&in);
  TCustomFields fields;
  try {
    fields.LoadFromStream(s);
  } catch (const TMergeBlockError&) {
    return 0;
  }
  QByteArray written;
  QBuffer out(&written);
  out.open(QIODevice::WriteOnly);
  QDataStream w(&out);
  fields.SaveToStream(w);
  out.close();
  out.open(QIODevice::ReadOnly);
  QDataStream r(&out);
  TCustomFields again;
  again.LoadFromStream(r);  // a block we wrote always reads
  // Text that the code page cannot hold reads back differently; compare what was written.
  QByteArray rewritten;
  QBuffer out2(&rewritten);
  out2.open(QIODevice::WriteOnly);
  QDataStream w2(&out2);
  again.SaveToStream(w2);
  if (rewritten != written) std::abort();
  (void)Dump(again);
  return 0;
}
