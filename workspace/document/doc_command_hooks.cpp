#include "workspace/document/doc_command_hooks.h"


#include "disc/cddb.h"
#include "disc/ui/cddb_dlg.h"
#include "platform/dialogs/message_dlg.h"
#include "workspace/document/frm_doc.h"
#include "workspace/document/picture_files.h"

// ---- hooks -------------------------------------------------------------------------------------

namespace {

TDocCommandHooks DefaultHooks() {
  TDocCommandHooks h;
  h.ChoosePictureFile = [](QWidget* parent) { return PictureDialogs().OpenPicture(parent); };
  h.SelectDrive = [](TfrmDoc& doc, QString& drive, bool&, int&) {
    const QString folder = dialogs::Chooser().Folder(&doc, QString(), drive);
    if (folder.isEmpty()) return false;
    drive = folder;
    return true;
  };
  h.CddbLookup = [](QStringList& lines, const CddbSettings& settings, QWidget* parent) {
    return CDDBLookup(lines, settings, parent);
  };
  return h;
}

}  // namespace

TDocCommandHooks& DocCommandHooks() {
  static TDocCommandHooks hooks = DefaultHooks();
  return hooks;
}

TScopedDocCommandHooks::TScopedDocCommandHooks(TDocCommandHooks hooks)
    : saved_(DocCommandHooks()) {
  DocCommandHooks() = std::move(hooks);
}

TScopedDocCommandHooks::~TScopedDocCommandHooks() { DocCommandHooks() = std::move(saved_); }
