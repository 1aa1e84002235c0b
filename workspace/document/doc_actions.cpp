/*
 * Ties each document command to its caption id, shortcut keys, tag and TfrmDoc handler, and
 * registers the captions those ids stand for. The two halves meet through the number alone: 206 in
 * the ADelete row picks "&Delete" from the text list, so a new command needs an entry in both.
 * Rows that share a handler differ in what reaches it: the tag for rotations, the action's name
 * for views, a flag or a step for cut, copy and columns. Both functions do their work on the first
 * call only.
 */
#include "workspace/document/doc_actions.h"

#include <QAction>

#include "platform/lang/lang.h"
#include "workspace/document/frm_doc.h"

namespace {

// The rotations read the turn from the tag (1 left, 2 half, 3 right); the views the part from
// the action's name.
const TActionHandler<TfrmDoc> kRotate = [](TfrmDoc& d, QAction* a) {
  // An action without a "Tag" property yields 0 here, which the rotation rejects, so nothing turns
  // and no undo step is taken.
  d.ARotate90Execute(a->property("Tag").toInt());
};
// The object name must be one that SideOfViewAction knows. A view row renamed here but not in that
// table would show the disc.
const TActionHandler<TfrmDoc> kView = [](TfrmDoc& d, QAction* a) {
  d.AViewFrontExecute(a->objectName());
};

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Names are unique, and each handler is either a method of TfrmDoc or a lambda that
// fixes the argument: AColInc passes 1 and AColDec passes -1 to the same method.
const QList<TActionRow<TfrmDoc>>& DocActionRows() {
  // name, text, key, second key, icon, tag, checkable; handler.
  // Ctrl+= and Ctrl+- belong to the zoom commands: a key bound twice would run neither.
  static const QList<TActionRow<TfrmDoc>> rows = {
      {{"ASideBkColor", 200, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::ASideBkColorExecute},
      {{"AInsertPicture", 201, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AInsertPictureExecute},
      {{"AScan", 202, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AScanExecute},
      {{"AInsertShape", 203, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AInsertShapeExecute},
      {{"AInsertText", 204, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AInsertTextExecute},
      {{"AInsertCircledText", 205, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AInsertCircledTextExecute},
      {{"ADelete", 206, "Del", nullptr, nullptr, 0, false}, &TfrmDoc::ADeleteExecute},
      {{"AProperties", 207, "Alt+Return", nullptr, nullptr, 0, false}, &TfrmDoc::APropertiesExecute},
      {{"EditCut1", 208, "Ctrl+X", "Shift+Del", nullptr, 0, false}, [](TfrmDoc& d, QAction*) { d.EditCut1Execute(true); }},
      {{"EditCopy1", 209, "Ctrl+C", "Ctrl+Ins", nullptr, 0, false}, [](TfrmDoc& d, QAction*) { d.EditCut1Execute(false); }},
      {{"EditPaste1", 210, "Ctrl+V", "Shift+Ins", nullptr, 0, false}, &TfrmDoc::EditPaste1Execute},
      {{"AChangeBkColor", 211, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AChangeBkColorExecute},
      {{"ARotate90", 212, nullptr, nullptr, nullptr, 1, false}, kRotate},
      {{"ARotate180", 213, nullptr, nullptr, nullptr, 2, false}, kRotate},
      {{"ARotate270", 214, nullptr, nullptr, nullptr, 3, false}, kRotate},
      {{"EditUndo1", 215, "Ctrl+Z", "Alt+Backspace", nullptr, 0, false}, &TfrmDoc::EditUndo1Execute},
      {{"EditRedo1", 216, "Ctrl+Y", "Alt+Shift+Backspace", nullptr, 0, false}, &TfrmDoc::EditRedo1Execute},
      {{"ASetAsBackground", 217, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::ASetAsBackgroundExecute},
      {{"ASetBackground", 218, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::ASetBackgroundExecute},
      {{"AClearBackground", 219, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AClearBackgroundExecute},
      {{"AColInc", 220, nullptr, nullptr, nullptr, 0, false}, [](TfrmDoc& d, QAction*) { d.AColIncExecute(1); }},
      {{"AColDec", 221, nullptr, nullptr, nullptr, 0, false}, [](TfrmDoc& d, QAction*) { d.AColIncExecute(-1); }},
      {{"AReadDrive", 222, "Ctrl+F12", nullptr, nullptr, 0, false}, &TfrmDoc::AReadDriveExecute},
      {{"AViewFront", 223, "Ctrl+1", nullptr, nullptr, 0, true}, kView},
      {{"AViewInside", 224, "Ctrl+2", nullptr, nullptr, 0, true}, kView},
      {{"AViewBack", 225, "Ctrl+3", nullptr, nullptr, 0, true}, kView},
      {{"AViewSleeve", 226, "Ctrl+4", nullptr, nullptr, 0, true}, kView},
      {{"AViewDVD", 227, "Ctrl+5", nullptr, nullptr, 0, true}, kView},
      {{"AViewBooklet", 228, "Ctrl+6", nullptr, nullptr, 0, true}, kView},
      {{"AViewLabel", 229, "Ctrl+7", nullptr, nullptr, 0, true}, kView},
      {{"AViewBus", 230, "Ctrl+8", nullptr, nullptr, 0, true}, kView},
      {{"ALock", 231, "Ctrl+L", nullptr, nullptr, 0, true}, &TfrmDoc::ALockExecute},
      {{"AEditSpine", 232, nullptr, nullptr, nullptr, 0, false}, &TfrmDoc::AEditSpineExecute},
  };
  return rows;
}

// Safe to call from several places: later calls find the static already set and register nothing.
void RegisterDocActionTexts() {
  // The static exists only to run the lambda once. If registering throws, the static stays unset
  // and the next call tries again.
  static const bool done = [] {
    // Each entry holds the id, the English caption and the Serbian one. The letter after & is the
    // access key, chosen per language: "Cu&t" answers to T, "&Iseci" to I. Two captions in one
    // menu should not share a letter.
    lang::RegisterTexts(lang::kCommonForm, {
        {200, "Background &Color", "&Boja pozadine"},
        {201, "&Picture", "&Slika"},
        {202, "Ac&quire", "S&keniraj"},
        {203, "&Shape", "&Oblik"},
        {204, "&Text", "&Tekst"},
        {205, "&Circled Text", "&Kružni tekst"},
        {206, "&Delete", "O&briši"},
        {207, "&Properties", "Svo&jstva"},
        {208, "Cu&t", "&Iseci"},
        {209, "&Copy", "&Kopiraj"},
        {210, "&Paste", "&Nalepi"},
        {211, "Object Background &Color", "Boja pozadine &objekta"},
        {212, "Rotate &left for 90°", "Okreni &levo za 90°"},
        {213, "Rotate for 1&80°", "Okreni za 1&80°"},
        {214, "Rotate &right for 90°", "Okreni &desno za 90°"},
        {215, "&Undo", "&Poništi"},
        {216, "Redo", "Vrati"},
        {217, "Set As &Background", "Postavi kao &pozadinu"},
        {218, "Set Background &Picture", "Postavi &sliku pozadine"},
        {219, "&Clear Background Picture", "&Ukloni sliku pozadine"},
        {220, "&Increase Columns", "&Povećaj broj kolona"},
        {221, "&Decrease Columns", "&Smanji broj kolona"},
        {222, "Read &Drive/CDDB", "Pročitaj &disk/CDDB"},
        {223, "View &Front", "Prikaži &prednju"},
        {224, "View &Inside", "Prikaži &unutrašnju"},
        {225, "View &Back", "Prikaži &zadnju"},
        {226, "View &Sleeve", "Prikaži &omot"},
        {227, "View D&VD", "Prikaži D&VD"},
        {228, "View &Booklet", "Prikaži &knjižicu"},
        {229, "View &Disk", "Prikaži &disk"},
        {230, "View B&usiness Card", "Prikaži &vizitkartu"},
        {231, "&Lock Object", "&Zaključaj objekat"},
        {232, "Edit &Spines", "Uredi &hrbate"},
    });
    return true;
  }();
  (void)done;
}
