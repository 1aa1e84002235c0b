/*
 * Keeps one set of command hooks for all document windows, and lets a guard swap it and restore
 * it; nested guards must end in reverse order.
 */
#include "workspace/document/doc_command_hooks.h"


#include "platform/dialogs/message_dlg.h"
#include "workspace/document/frm_doc.h"
#include "workspace/document/picture_files.h"

// ---- hooks -------------------------------------------------------------------------------------

namespace {

TDocCommandHooks DefaultHooks() {
  TDocCommandHooks h;
  h.ChoosePictureFile = [](QWidget* parent) { return PictureDialogs().OpenPicture(parent); };
  return h;
}

}  // namespace

TDocCommandHooks& DocCommandHooks() {
  static TDocCommandHooks hooks = DefaultHooks();
  return hooks;
}

// saved_ copies the current hooks before the body replaces them.
TScopedDocCommandHooks::TScopedDocCommandHooks(TDocCommandHooks hooks)
    : saved_(DocCommandHooks()) {
  DocCommandHooks() = std::move(hooks);
}

TScopedDocCommandHooks::~TScopedDocCommandHooks() { DocCommandHooks() = std::move(saved_); }
