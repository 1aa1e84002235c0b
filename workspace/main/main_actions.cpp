#include "workspace/main/main_actions.h"

#include <QAction>
#include <QKeySequence>

#include "platform/lang/lang.h"

namespace {

// The handler of every command the document window carries out.
constexpr const char* kForward = "AAnyDocActionExecute";
constexpr TCommandList M = TCommandList::Main;
constexpr TCommandList D = TCommandList::Doc;

// name, text, key, second key, tag, list, handler (none: still to come), checkable, hidden
const QList<TCommandDef> kCommands = {
    // ---- ActionsMain ----
    {"ANew", 100, "Ctrl+N", nullptr, 0, M, "ANewExecute", false, false},
    {"ANewWizard", 101, "Ctrl+W", nullptr, 0, M, nullptr, false, false},
    {"ANewFromTemplate", 102, "Ctrl+T", nullptr, 0, M, "ANewFromTemplateExecute", false, false},
    {"AOpen", 103, "Ctrl+O", nullptr, 0, M, "AOpenExecute", false, false},
    {"ASave", 104, "Ctrl+S", nullptr, 0, M, "ASaveExecute", false, false},
    {"ASaveAs", 105, nullptr, nullptr, 0, M, "ASaveAsExecute", false, false},
    {"AClose", 106, nullptr, nullptr, 0, M, "ACloseExecute", false, false},
    {"AExportFront", 107, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportInside", 108, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportBack", 109, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportCDLabel", 110, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportDVD", 111, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportBooklet", 112, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportBus", 113, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportSleeve", 114, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AExportCurrent", 115, "Ctrl+E", nullptr, 0, M, nullptr, false, false},
    {"APrintSetup", 116, nullptr, nullptr, 0, M, nullptr, false, false},
    {"APrint", 117, "Ctrl+P", nullptr, 0, M, "APrintExecute", false, false},
    {"AExit", 118, nullptr, nullptr, 0, M, "AExitExecute", false, false},
    {"AConfig", 119, "Ctrl+F", nullptr, 0, M, nullptr, false, false},
    {"AConfigWizard", 120, nullptr, nullptr, 0, M, nullptr, false, false},
    {"ALanguage", 121, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AContents", 122, "F1", nullptr, 0, M, nullptr, false, false},
    {"ATipOfTheDay", 123, nullptr, nullptr, 0, M, nullptr, false, true},
    {"ATutorial", 124, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AResetTutorials", 125, nullptr, nullptr, 0, M, "AResetTutorialsExecute", false, false},
    {"ACheckForUpdates", 126, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AAbout", 127, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AOnlineSupport", 128, nullptr, nullptr, 0, M, nullptr, false, false},
    {"AProductWebPage", 129, nullptr, nullptr, 0, M, nullptr, false, false},
    {"ASupportForum", 130, nullptr, nullptr, 0, M, nullptr, false, true},
    {"ASendMail", 131, nullptr, nullptr, 0, M, nullptr, false, false},
    // ---- ActionsDoc: the document window carries these out ----
    {"ASideBkColor", 200, nullptr, nullptr, 0, D, kForward, false, false},
    {"AInsertPicture", 201, nullptr, nullptr, 0, D, kForward, false, false},
    {"AScan", 202, nullptr, nullptr, 0, D, kForward, false, false},
    {"AInsertShape", 203, nullptr, nullptr, 0, D, kForward, false, false},
    {"AInsertText", 204, nullptr, nullptr, 0, D, kForward, false, false},
    {"AInsertCircledText", 205, nullptr, nullptr, 0, D, kForward, false, false},
    {"ADelete", 206, "Del", nullptr, 0, D, kForward, false, false},
    {"AProperties", 207, "Alt+Return", nullptr, 0, D, kForward, false, false},
    {"EditCut1", 208, "Ctrl+X", "Shift+Del", 0, D, kForward, false, false},
    {"EditCopy1", 209, "Ctrl+C", "Ctrl+Ins", 0, D, kForward, false, false},
    {"EditPaste1", 210, "Ctrl+V", "Shift+Ins", 0, D, kForward, false, false},
    {"AChangeBkColor", 211, nullptr, nullptr, 0, D, kForward, false, false},
    {"ARotate90", 212, nullptr, nullptr, 1, D, kForward, false, false},
    {"ARotate180", 213, nullptr, nullptr, 2, D, kForward, false, false},
    {"ARotate270", 214, nullptr, nullptr, 3, D, kForward, false, false},
    {"EditUndo1", 215, "Ctrl+Z", "Alt+Backspace", 0, D, kForward, false, false},
    {"EditRedo1", 216, "Ctrl+Y", "Alt+Shift+Backspace", 0, D, kForward, false, false},
    {"ASetAsBackground", 217, nullptr, nullptr, 0, D, kForward, false, false},
    {"ASetBackground", 218, nullptr, nullptr, 0, D, kForward, false, false},
    {"AClearBackground", 219, nullptr, nullptr, 0, D, kForward, false, false},
    // Ctrl+= and Ctrl+- belong to the zoom commands: a key bound twice would run neither.
    {"AColInc", 220, nullptr, nullptr, 0, D, kForward, false, false},
    {"AColDec", 221, nullptr, nullptr, 0, D, kForward, false, false},
    {"AReadDrive", 222, "Ctrl+F12", nullptr, 0, D, kForward, false, false},
    {"AViewFront", 223, "Ctrl+1", nullptr, 0, D, kForward, true, false},
    {"AViewInside", 224, "Ctrl+2", nullptr, 0, D, kForward, true, false},
    {"AViewBack", 225, "Ctrl+3", nullptr, 0, D, kForward, true, false},
    {"AViewSleeve", 226, "Ctrl+4", nullptr, 0, D, kForward, true, false},
    {"AViewDVD", 227, "Ctrl+5", nullptr, 0, D, kForward, true, false},
    {"AViewBooklet", 228, "Ctrl+6", nullptr, 0, D, kForward, true, false},
    {"AViewLabel", 229, "Ctrl+7", nullptr, 0, D, kForward, true, false},
    {"AViewBus", 230, "Ctrl+8", nullptr, 0, D, kForward, true, false},
    {"ALock", 231, "Ctrl+L", nullptr, 0, D, kForward, true, false},
    {"AEditSpine", 232, nullptr, nullptr, 0, D, kForward, false, false},
    // ---- ActionsDoc carried out on the main window ----
    // Ctrl+E belongs to Export: a key bound twice would run neither.
    {"ACenterHoriz", 233, nullptr, nullptr, 1, D, "AAlignExecute", false, false},
    {"ACenterVert", 234, "Ctrl+R", nullptr, 2, D, "AAlignExecute", false, false},
    {"AAlignLeft", 235, nullptr, nullptr, 3, D, "AAlignExecute", false, false},
    {"AAlignRight", 236, nullptr, nullptr, 4, D, "AAlignExecute", false, false},
    {"AAlignTop", 237, nullptr, nullptr, 5, D, "AAlignExecute", false, false},
    {"AAlignBottom", 238, nullptr, nullptr, 6, D, "AAlignExecute", false, false},
    {"AAlignHPage", 239, nullptr, nullptr, 7, D, "AAlignExecute", false, false},
    {"AAlignVPage", 240, nullptr, nullptr, 8, D, "AAlignExecute", false, false},
    {"AZoomOut", 241, "Ctrl+-", nullptr, 1, D, "AZoomInExecute", false, false},
    {"AZoomIn", 242, "Ctrl+=", "Ctrl++", 2, D, "AZoomInExecute", false, false},
    {"AZoomSelected", 243, nullptr, nullptr, 3, D, "AZoomFitExecute", false, false},
    {"AZoomPage", 244, nullptr, nullptr, 4, D, "AZoomFitExecute", false, false},
    {"AMoveUp", 245, "Ctrl+PgUp", nullptr, 0, D, "AMoveUpExecute", false, false},
    {"AMoveToFront", 246, "Ctrl+Alt+PgUp", nullptr, 0, D, "AMoveUpExecute", false, false},
    {"AMoveDown", 247, "Ctrl+PgDown", nullptr, 0, D, "AMoveDownExecute", false, false},
    {"AMoveToBack", 248, "Ctrl+Alt+PgDown", nullptr, 0, D, "AMoveDownExecute", false, false},
    {"ABookAdd", 249, nullptr, nullptr, 0, D, "ABookAddExecute", false, false},
    {"ABookPrev", 250, nullptr, nullptr, -1, D, "ABookPrevExecute", false, false},
    {"ABookNext", 251, nullptr, nullptr, 1, D, "ABookPrevExecute", false, false},
    {"ABookDelete", 252, nullptr, nullptr, 0, D, "ABookDeleteExecute", false, false},
    {"ABookPageLeft", 253, nullptr, nullptr, -1, D, "ABookPageLeftExecute", false, false},
    {"ABookPageRight", 254, nullptr, nullptr, 1, D, "ABookPageLeftExecute", false, false},
    {"AGroup", 255, "Ctrl+G", nullptr, 0, D, "AGroupExecute", false, false},
    {"AUngroup", 256, "Ctrl+U", nullptr, 0, D, "AUngroupExecute", false, false},
    {"ASelectAll", 257, "Ctrl+A", nullptr, 0, D, "ASelectAllExecute", false, false},
    {"AResetSize", 258, nullptr, nullptr, 0, D, "AResetSizeExecute", false, false},
    {"AResetRatioKeepHor", 259, nullptr, nullptr, 1, D, "AResetSizeExecute", false, false},
    {"AResetRatioKeepVer", 260, nullptr, nullptr, 2, D, "AResetSizeExecute", false, false},
    {"ALockRatio", 261, nullptr, nullptr, 0, D, "ALockRatioExecute", true, false},
    {"ABkProperties", 262, nullptr, nullptr, 0, D, nullptr, false, false},
    {"AFileList", 263, nullptr, nullptr, 0, D, nullptr, false, false},
    {"ACustomFields", 264, nullptr, nullptr, 0, D, nullptr, false, false},
    {"ALabelProperties", 265, nullptr, nullptr, 0, D, nullptr, false, false},
    {"AGetDimFromLayout", 266, nullptr, nullptr, 0, D, "APrintExecute", false, false},
};

const lang::BuiltInText kTexts[] = {
    {maintext::kFileFormatInvalid, "File format invalid!", "Neispravan format datoteke!"},
    {maintext::kOk, "&Ok", "&U redu"},
    {maintext::kCancel, "&Cancel", "&Otkaži"},
    {maintext::kFileDoesNotExist, "File \"%s\" does not exist", "Datoteka \"%s\" ne postoji"},
    {maintext::kAutoCheckQuestion, "Do you want to turn on auto check for updates option?",
     "Da li želite da uključite automatsku proveru novih verzija?"},
    {maintext::kAutoCheckExplained,
     "Software will periodically check our web site for the new version of software. Don't "
     "forget to allow internet access if you use software firewall!",
     "Program će povremeno proveravati naš veb sajt za novu verziju programa. Ne zaboravite da "
     "dozvolite pristup internetu ako koristite zaštitni zid!"},
    {maintext::kTitle, "Title", "Naslov"},
    {maintext::kDeletePageQuestion, "Are you sure you want to delete selected page?",
     "Da li ste sigurni da želite da obrišete izabranu stranu?"},
    {maintext::kPrinterNotSelected,
     "Printer cannot be selected. Please check if it's installed properly.",
     "Štampač ne može biti izabran. Proverite da li je ispravno instaliran."},
    // ActionsMain
    {100, "&New", "&Novi"},
    {101, "New &Wizard", "Novi pomoću &čarobnjaka"},
    {102, "New From &Template...", "Novi iz &šablona..."},
    {103, "&Open", "&Otvori"},
    {104, "&Save", "&Sačuvaj"},
    {105, "Save &As...", "Sačuvaj &kao..."},
    {106, "&Close", "&Zatvori"},
    {107, "Export &Front", "Izvezi &prednju"},
    {108, "Export &Inside", "Izvezi &unutrašnju"},
    {109, "Export &Back", "Izvezi &zadnju"},
    {110, "Export &Disk Label", "Izvezi nalepnicu za &disk"},
    {111, "Export D&VD", "Izvezi D&VD"},
    {112, "Export B&ooklet", "Izvezi &knjižicu"},
    {113, "Export B&usiness Card Label", "Izvezi &vizit kartu"},
    {114, "Export &Sleeve", "Izvezi &omot"},
    {115, "Ex&port", "I&zvoz"},
    {116, "P&rinter Setup", "Podešavanje š&tampača"},
    {117, "&Print", "Š&tampaj"},
    {118, "E&xit", "&Izlaz"},
    {119, "&Options", "&Opcije"},
    {120, "Configuration &Wizard", "Čarobnjak za &podešavanje"},
    {121, "&Language", "&Jezik"},
    {122, "&Help", "&Pomoć"},
    {123, "&Tip Of The Day", "&Savet dana"},
    {124, "&Tutorial", "&Uputstvo"},
    {125, "&Reset All Tutorials", "&Ponovo prikaži sva uputstva"},
    {126, "&Check for Updates", "Proveri &nove verzije"},
    {127, "&About", "&O programu"},
    {128, "Online &Support", "Podrška na &mreži"},
    {129, "Product &Web Page", "&Veb stranica programa"},
    {130, "Support &Forum", "&Forum podrške"},
    {131, "&Send E-mail to Support", "Pošalji &e-poruku podršci"},
    // ActionsDoc
    {200, "Background &Color", "&Boja pozadine"},
    {201, "&Picture", "&Slika"},
    {202, "Ac&quire", "S&keniraj"},
    {203, "&Shape", "&Oblik"},
    {204, "&Text", "&Tekst"},
    {205, "&Circled Text", "&Kružni tekst"},
    {206, "&Delete", "O&briši"},
    {207, "&Properties", "&Osobine"},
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
    {230, "View B&usiness Card", "Prikaži &vizit kartu"},
    {231, "&Lock Object", "&Zaključaj objekat"},
    {232, "Edit &Spines", "Uredi &hrbate"},
    {233, "Center &Horizontally", "Centriraj &horizontalno"},
    {234, "Center &Vertically", "Centriraj &vertikalno"},
    {235, "Align &Left", "Poravnaj &levo"},
    {236, "Align &Right", "Poravnaj &desno"},
    {237, "Align &Top", "Poravnaj &gore"},
    {238, "Align &Bottom", "Poravnaj d&ole"},
    {239, "Center to Page Hori&zontally", "Centriraj na strani hori&zontalno"},
    {240, "Center to Page Verti&cally", "Centriraj na strani verti&kalno"},
    {241, "Zoom &Out", "&Umanji"},
    {242, "Zoom &In", "&Uvećaj"},
    {243, "Zoom &Selected", "Uvećaj &izabrano"},
    {244, "Zoom &Page", "Uvećaj &stranu"},
    {245, "Move &Up", "Pomeri &napred"},
    {246, "Move To &Front", "Pomeri na &vrh"},
    {247, "Move &Down", "Pomeri na&zad"},
    {248, "Move To &Back", "Pomeri na &dno"},
    {249, "&Add Page", "&Dodaj stranu"},
    {250, "&Previous Page", "&Prethodna strana"},
    {251, "&Next Page", "&Sledeća strana"},
    {252, "&Delete Page", "&Obriši stranu"},
    {253, "Move &Left", "Pomeri &levo"},
    {254, "Move &Right", "Pomeri &desno"},
    {255, "&Group", "&Grupiši"},
    {256, "&Ungroup", "&Razgrupiši"},
    {257, "Select &All", "Izaberi &sve"},
    {258, "&Reset Size", "&Vrati veličinu"},
    {259, "Reset Ratio Keep &Width", "Vrati odnos, zadrži &širinu"},
    {260, "Reset Ratio Keep &Height", "Vrati odnos, zadrži &visinu"},
    {261, "&Lock ratio", "&Zaključaj odnos"},
    {262, "Background &Properties", "&Osobine pozadine"},
    {263, "&File/Song List", "Spisak &datoteka/pesama"},
    {264, "Custom F&ields", "&Korisnička polja"},
    {265, "&Label Properties", "Osobine &nalepnice"},
    {266, "&Get From Print Layout", "&Preuzmi iz rasporeda štampe"},
    // menus
    {maintext::kMenuFile, "&File", "&Datoteka"},
    {maintext::kMenuEdit, "&Edit", "&Izmene"},
    {maintext::kMenuLabel, "&Label", "&Nalepnica"},
    {maintext::kMenuObject, "&Object", "&Objekat"},
    {maintext::kMenuBooklet, "&Booklet", "&Knjižica"},
    {maintext::kMenuView, "&View", "&Prikaz"},
    {maintext::kMenuTools, "&Tools", "&Alati"},
    {maintext::kMenuHelp, "&Help", "&Pomoć"},
    {maintext::kMenuExport, "&Export", "&Izvoz"},
    {maintext::kMenuRecent, "&Recent Files", "&Skorašnje datoteke"},
    {maintext::kMenuInsert, "&Insert", "&Umetni"},
    {maintext::kMenuArrange, "&Arrange", "&Raspored"},
    {maintext::kMenuRotate, "&Rotate", "&Okretanje"},
    {maintext::kMenuPicture, "&Picture", "&Slika"},
    {maintext::kMenuStyle, "&Style", "&Stil"},
    {maintext::kMenuToolbars, "&Toolbars", "&Trake sa alatima"},
    {maintext::kMenuAbout, "&About...", "&O programu..."},
    // toolbars and tool windows
    {maintext::kTbMainMenu, "Main menu", "Glavni meni"},
    {maintext::kTbMain, "Main Toolbar", "Glavna traka"},
    {maintext::kTbEdit, "Edit Toolbar", "Traka za izmene"},
    {maintext::kTbZoom, "Zoom toolbar", "Traka za uvećanje"},
    {maintext::kTbBooklet, "Booklet Toolbar", "Traka za knjižicu"},
    {maintext::kTbSize, "Size Toolbar", "Traka za veličinu"},
    {maintext::kTbObject, "Object Toolbar", "Traka za objekte"},
    {maintext::kTbView, "View toolbar", "Traka za prikaz"},
    {maintext::kTbImageBrowser, "Image Browser", "Pregled slika"},
    {maintext::kTbToolbox, "Toolbox", "Alati"},
    // file choosers
    {maintext::kOpenTitle, "Open Veltrane file", "Otvori Veltrane datoteku"},
    {maintext::kSaveTitle, "Save Veltrane file", "Sačuvaj Veltrane datoteku"},
    {maintext::kFilterDesigns, "Veltrane Files (*.vrx)", "Veltrane datoteke (*.vrx)"},
    {maintext::kFilterOld, "Quillora Files (*.qmx)", "Quillora datoteke (*.qmx)"},
    {maintext::kFilterTemplates, "Veltrane Template Files (*.vpz)",
     "Veltrane šabloni (*.vpz)"},
    {maintext::kFilterSupported, "All Supported Files (*.vrx *.qmx *.vpz)",
     "Sve podržane datoteke (*.vrx *.qmx *.vpz)"},
    {maintext::kFilterAll, "All Files (*)", "Sve datoteke (*)"},
    // the rest of the window
    {maintext::kUntitled, "Untitled", "Bez naslova"},
    {maintext::kZoomPercent, "Zoom percent", "Procenat uvećanja"},
    {maintext::kPageNumber, "Page number", "Broj strane"},
    {maintext::kLeftPosition, "Left position", "Položaj levo"},
    {maintext::kTopPosition, "Top position", "Položaj gore"},
    {maintext::kWidth, "Width", "Širina"},
    {maintext::kHeight, "Height", "Visina"},
    {maintext::kReady, "Ready", "Spreman"},
    {maintext::kRecentEmpty, "(empty)", "(prazno)"},
    {maintext::kRecentMissing, "File \"%s\" does not exist. It is removed from the list.",
     "Datoteka \"%s\" ne postoji. Uklonjena je sa spiska."},
    {maintext::kSaveFailed, "The design could not be saved to \"%s\":\n%s",
     "Dizajn nije mogao biti sačuvan u \"%s\":\n%s"},
    {maintext::kOpenFailed, "The design \"%s\" could not be opened:\n%s",
     "Dizajn \"%s\" nije mogao biti otvoren:\n%s"},
    {maintext::kToolboxPlaceholder, "The toolbox follows the selected object.",
     "Alati prate izabrani objekat."},
    {maintext::kBrowserPlaceholder, "Pictures of a folder show here.",
     "Ovde se prikazuju slike iz fascikle."},
    {maintext::kSplashNotice, "Labels and covers for CDs and DVDs",
     "Nalepnice i omoti za CD i DVD"},
};

}  // namespace

const QList<TCommandDef>& CommandTable() { return kCommands; }

TCommandRoute TCommandDef::Route() const {
  if (!handler) return TCommandRoute::Later;
  return qstrcmp(handler, kForward) == 0 ? TCommandRoute::Forward : TCommandRoute::Main;
}

const TCommandDef* FindCommand(const QString& name) {
  for (const TCommandDef& d : kCommands)
    if (name == QLatin1String(d.name)) return &d;
  return nullptr;
}

void RegisterMainTexts() {
  static const bool done = [] {
    // One registration call per row keeps the table a plain array.
    for (const lang::BuiltInText& t : kTexts) lang::RegisterTexts(lang::kCommonForm, {t});
    return true;
  }();
  (void)done;
}

QString MainText(int id) {
  RegisterMainTexts();
  return lang::Text(lang::kCommonForm, id);
}

QList<QAction*> CreateCommandActions(QObject* owner) {
  RegisterMainTexts();
  QList<QAction*> actions;
  for (const TCommandDef& d : kCommands) {
    auto* a = new QAction(owner);
    a->setObjectName(QLatin1String(d.name));
    QList<QKeySequence> keys;
    if (d.shortcut) keys << QKeySequence(QLatin1String(d.shortcut), QKeySequence::PortableText);
    if (d.shortcut2) keys << QKeySequence(QLatin1String(d.shortcut2), QKeySequence::PortableText);
    a->setShortcuts(keys);
    a->setCheckable(d.checkable);
    a->setVisible(!d.hidden);
    a->setEnabled(d.Route() != TCommandRoute::Later);
    a->setProperty("Tag", d.tag);
    actions << a;
  }
  TranslateCommandActions(actions);
  return actions;
}

void TranslateCommandActions(const QList<QAction*>& actions) {
  for (QAction* a : actions) {
    const TCommandDef* d = FindCommand(a->objectName());
    if (!d) continue;
    const QString caption = MainText(d->textId);
    a->setText(caption);
    QString tip = caption;
    tip.remove(QLatin1Char('&'));
    if (tip.endsWith(QLatin1String("..."))) tip.chop(3);
    a->setStatusTip(tip);
    a->setToolTip(tip);
  }
}
