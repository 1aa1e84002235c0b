/*
 * Holds the main window's commands as one table, built on first use, and turns its rows into
 * QActions. The main list's rows come first, then the document's own rows with their handler
 * replaced by the forwarder, then the design commands the window carries out itself.
 * CreateCommandActions hands the whole table to CreateActions and afterwards hides the rows
 * flagged as hidden. The command name ties these steps together: lookup, forwarding and several
 * shared handlers go by it, so each name must stay unique and keep its spelling.
 */
#include "workspace/main/main_actions.h"

#include <QAction>
#include <QKeySequence>

#include "platform/lang/lang.h"
#include "workspace/document/doc_actions.h"
#include "workspace/main/frm_veltrane_main.h"

namespace {

using M = TfrmVeltraneMain;

// A command of list Main or Doc that the main window carries out; no handler: still to come.
TCommandDef Main(TActionSpec spec, TActionHandler<M> execute, bool hidden = false) {
  // The route is worked out before execute is moved into the row, because a moved-from handler may
  // test as empty. Doing it afterwards could mark a working command as Later.
  const TCommandRoute route = execute ? TCommandRoute::Main : TCommandRoute::Later;
  return TCommandDef{{spec, std::move(execute)}, TCommandList::Main, route, hidden};
}
// Rows made here start visible, as there is no hidden flag to pass. Handlers shared by several
// rows mostly rely on the tag: AZoomOut and AZoomIn both run AZoomInExecute, with tags 1 and 2.
TCommandDef Doc(TActionSpec spec, TActionHandler<M> execute) {
  // As in Main, the handler is tested before the move in the next statement, and an empty one
  // gives the route Later.
  const TCommandRoute route = execute ? TCommandRoute::Main : TCommandRoute::Later;
  return TCommandDef{{spec, std::move(execute)}, TCommandList::Doc, route, false};
}

// name, text, key, second key, icon, tag, checkable; handler (none: still to come)
const QList<TCommandDef>& Commands() {
  // The lambda runs once, at the first call, and the list is const from then on. References to the
  // table and pointers to its rows therefore stay valid until the program's static objects are
  // destroyed, so callers may keep them.
  static const QList<TCommandDef> table = [] {
    // Rows that share a handler while their tag is 0, such as the export and web link rows, can be
    // told apart only by the sender's name. Renaming one of them changes what it does, not just
    // how it is found.
    QList<TCommandDef> t = {
        // ---- ActionsMain ----
        Main({"ANew", 100, "Ctrl+N", nullptr, nullptr, 0, false}, &M::ANewExecute),
        Main({"ANewWizard", 101, "Ctrl+W", nullptr, nullptr, 0, false}, &M::ANewWizardExecute),
        Main({"ANewFromTemplate", 102, "Ctrl+T", nullptr, nullptr, 0, false}, &M::ANewFromTemplateExecute),
        Main({"AOpen", 103, "Ctrl+O", nullptr, nullptr, 0, false}, &M::AOpenExecute),
        Main({"ASave", 104, "Ctrl+S", nullptr, nullptr, 0, false}, &M::ASaveExecute),
        Main({"ASaveAs", 105, nullptr, nullptr, nullptr, 0, false}, &M::ASaveAsExecute),
        Main({"AClose", 106, nullptr, nullptr, nullptr, 0, false}, &M::ACloseExecute),
        Main({"AExportFront", 107, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportInside", 108, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportBack", 109, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportCDLabel", 110, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportDVD", 111, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportBooklet", 112, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportBus", 113, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportSleeve", 114, nullptr, nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"AExportCurrent", 115, "Ctrl+E", nullptr, nullptr, 0, false}, &M::AExportExecute),
        Main({"APrintSetup", 116, nullptr, nullptr, nullptr, 0, false}, &M::APrintSetupExecute),
        Main({"APrint", 117, "Ctrl+P", nullptr, nullptr, 0, false}, &M::APrintExecute),
        Main({"AExit", 118, nullptr, nullptr, nullptr, 0, false}, &M::AExitExecute),
        Main({"AConfig", 119, "Ctrl+F", nullptr, nullptr, 0, false}, &M::AConfigExecute),
        Main({"AConfigWizard", 120, nullptr, nullptr, nullptr, 0, false}, &M::AConfigWizardExecute),
        Main({"ALanguage", 121, nullptr, nullptr, nullptr, 0, false}, &M::ALanguageExecute),
        Main({"AContents", 122, "F1", nullptr, nullptr, 0, false}, &M::AContentsExecute),
        Main({"ATipOfTheDay", 123, nullptr, nullptr, nullptr, 0, false}, &M::ATipOfTheDayExecute, true),
        Main({"ATutorial", 124, nullptr, nullptr, nullptr, 0, false}, &M::ATutorialExecute),
        Main({"AResetTutorials", 125, nullptr, nullptr, nullptr, 0, false}, &M::AResetTutorialsExecute),
        Main({"ACheckForUpdates", 126, nullptr, nullptr, nullptr, 0, false}, &M::ACheckForUpdatesExecute),
        Main({"AAbout", 127, nullptr, nullptr, nullptr, 0, false}, &M::AAboutExecute),
        Main({"AOnlineSupport", 128, nullptr, nullptr, nullptr, 0, false}, &M::AWebLinkExecute),
        Main({"AProductWebPage", 129, nullptr, nullptr, nullptr, 0, false}, &M::AWebLinkExecute),
        Main({"ASupportForum", 130, nullptr, nullptr, nullptr, 0, false}, &M::AWebLinkExecute, true),
        Main({"ASendMail", 131, nullptr, nullptr, nullptr, 0, false}, &M::AWebLinkExecute),
    };
    // ---- ActionsDoc: the document's own rows, forwarded to the active document ----
    for (const TActionRow<TfrmDoc>& row : DocActionRows())
      t << TCommandDef{{row.spec, &M::AAnyDocActionExecute}, TCommandList::Doc,
                       TCommandRoute::Forward, false};
    // ---- ActionsDoc carried out on the main window ----
    t << QList<TCommandDef>{
        // Ctrl+E belongs to Export: a key bound twice would run neither.
        Doc({"ACenterHoriz", 233, nullptr, nullptr, nullptr, 1, false}, &M::AAlignExecute),
        Doc({"ACenterVert", 234, "Ctrl+R", nullptr, nullptr, 2, false}, &M::AAlignExecute),
        Doc({"AAlignLeft", 235, nullptr, nullptr, nullptr, 3, false}, &M::AAlignExecute),
        Doc({"AAlignRight", 236, nullptr, nullptr, nullptr, 4, false}, &M::AAlignExecute),
        Doc({"AAlignTop", 237, nullptr, nullptr, nullptr, 5, false}, &M::AAlignExecute),
        Doc({"AAlignBottom", 238, nullptr, nullptr, nullptr, 6, false}, &M::AAlignExecute),
        Doc({"AAlignHPage", 239, nullptr, nullptr, nullptr, 7, false}, &M::AAlignExecute),
        Doc({"AAlignVPage", 240, nullptr, nullptr, nullptr, 8, false}, &M::AAlignExecute),
        Doc({"AZoomOut", 241, "Ctrl+-", nullptr, nullptr, 1, false}, &M::AZoomInExecute),
        Doc({"AZoomIn", 242, "Ctrl+=", "Ctrl++", nullptr, 2, false}, &M::AZoomInExecute),
        Doc({"AZoomSelected", 243, nullptr, nullptr, nullptr, 3, false}, &M::AZoomFitExecute),
        Doc({"AZoomPage", 244, nullptr, nullptr, nullptr, 4, false}, &M::AZoomFitExecute),
        Doc({"AMoveUp", 245, "Ctrl+PgUp", nullptr, nullptr, 0, false}, &M::AMoveUpExecute),
        Doc({"AMoveToFront", 246, "Ctrl+Alt+PgUp", nullptr, nullptr, 0, false}, &M::AMoveUpExecute),
        Doc({"AMoveDown", 247, "Ctrl+PgDown", nullptr, nullptr, 0, false}, &M::AMoveDownExecute),
        Doc({"AMoveToBack", 248, "Ctrl+Alt+PgDown", nullptr, nullptr, 0, false}, &M::AMoveDownExecute),
        Doc({"ABookAdd", 249, nullptr, nullptr, nullptr, 0, false}, &M::ABookAddExecute),
        Doc({"ABookPrev", 250, nullptr, nullptr, nullptr, -1, false}, &M::ABookPrevExecute),
        Doc({"ABookNext", 251, nullptr, nullptr, nullptr, 1, false}, &M::ABookPrevExecute),
        Doc({"ABookDelete", 252, nullptr, nullptr, nullptr, 0, false}, &M::ABookDeleteExecute),
        Doc({"ABookPageLeft", 253, nullptr, nullptr, nullptr, -1, false}, &M::ABookPageLeftExecute),
        Doc({"ABookPageRight", 254, nullptr, nullptr, nullptr, 1, false}, &M::ABookPageLeftExecute),
        Doc({"AGroup", 255, "Ctrl+G", nullptr, nullptr, 0, false}, &M::AGroupExecute),
        Doc({"AUngroup", 256, "Ctrl+U", nullptr, nullptr, 0, false}, &M::AUngroupExecute),
        Doc({"ASelectAll", 257, "Ctrl+A", nullptr, nullptr, 0, false}, &M::ASelectAllExecute),
        Doc({"AResetSize", 258, nullptr, nullptr, nullptr, 0, false}, &M::AResetSizeExecute),
        Doc({"AResetRatioKeepHor", 259, nullptr, nullptr, nullptr, 1, false}, &M::AResetSizeExecute),
        Doc({"AResetRatioKeepVer", 260, nullptr, nullptr, nullptr, 2, false}, &M::AResetSizeExecute),
        Doc({"ALockRatio", 261, nullptr, nullptr, nullptr, 0, true}, &M::ALockRatioExecute),
        Doc({"ABkProperties", 262, nullptr, nullptr, nullptr, 0, false}, &M::ABkPropertiesExecute),
        Doc({"AFileList", 263, nullptr, nullptr, nullptr, 0, false}, &M::AFileListExecute),
        Doc({"ACustomFields", 264, nullptr, nullptr, nullptr, 0, false}, &M::ACustomFieldsExecute),
        Doc({"ALabelProperties", 265, nullptr, nullptr, nullptr, 0, false}, &M::ALabelPropertiesExecute),
        Doc({"AGetDimFromLayout", 266, nullptr, nullptr, nullptr, 0, false}, &M::APrintExecute),
    };
    // The number of rows between the two literal lists follows DocActionRows, so the position of a
    // later row is not fixed. Find a row by its name and not by an index.
    return t;
  }();
  return table;
}

}  // namespace

// Each call returns the same list object, not a copy.
const QList<TCommandDef>& CommandTable() { return Commands(); }

// The search runs through the table in order with an exact, case-sensitive comparison. With a
// duplicate name the first row would win and the second could not be reached, which matters where
// a forwarded document row and a row of the window might share a name.
const TCommandDef* FindCommand(const QString& name) {
  for (const TCommandDef& d : Commands())
    if (name == QLatin1String(d.spec.name)) return &d;
  return nullptr;
}

// The texts are registered before any action is made, because the rows carry only text numbers for
// their captions.
QList<QAction*> CreateCommandActions(QObject* owner, TfrmVeltraneMain* window) {
  RegisterMainTexts();
  TActionOptions options;
  // One options value covers the whole call, so the forwarded document rows are made with the same
  // text form as the window's own rows.
  options.textForm = lang::kCommonForm;
  // CreateActions takes the object that carries the handlers first and the parent of the actions
  // second, the reverse of this function's own parameters.
  QList<QAction*> made = CreateActions(window, owner, Commands(), options);
  // The hidden flag is applied after creation, by finding each action's row again through its
  // object name. It changes visibility alone: ATipOfTheDay and ASupportForum keep their handlers
  // and can still be looked up. An action without a matching row is left as it is.
  for (QAction* a : made)
    if (const TCommandDef* d = FindCommand(a->objectName()); d && d->hidden) a->setVisible(false);
  return made;
}
