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
  const TCommandRoute route = execute ? TCommandRoute::Main : TCommandRoute::Later;
  return TCommandDef{{spec, std::move(execute)}, TCommandList::Main, route, hidden};
}
TCommandDef Doc(TActionSpec spec, TActionHandler<M> execute) {
  const TCommandRoute route = execute ? TCommandRoute::Main : TCommandRoute::Later;
  return TCommandDef{{spec, std::move(execute)}, TCommandList::Doc, route, false};
}

// name, text, key, second key, icon, tag, checkable; handler (none: still to come)
const QList<TCommandDef>& Commands() {
  static const QList<TCommandDef> table = [] {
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
    return t;
  }();
  return table;
}

const lang::BuiltInText kTexts[] = {
    {maintext::kFileFormatInvalid, "File format invalid!", "Neispravan format datoteke!"},
    {maintext::kOk, "&Ok", "&U redu"},
    {maintext::kCancel, "&Cancel", "&Otkaži"},
    {maintext::kFileDoesNotExist, "File \"%s\" does not exist", "Datoteka \"%s\" ne postoji"},
    {maintext::kNotOurFile, "File \"%s\" is not Veltrane file!", "Datoteka \"%s\" nije Veltrane datoteka!"},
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
    {113, "Export B&usiness Card Label", "Izvezi &vizitkartu"},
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
    // ActionsDoc carried out on the main window (the document's own: doc_actions.cpp)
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
    {262, "Background &Properties", "Svojstva po&zadine"},
    {263, "&File/Song List", "Spisak &datoteka/pesama"},
    {264, "Custom F&ields", "&Korisnička polja"},
    {265, "&Label Properties", "Svojstva &nalepnice"},
    {266, "&Get From Print Layout", "&Preuzmi iz rasporeda štampe"},
    // menus
    {maintext::kMenuFile, "&File", "&Datoteka"},
    {maintext::kMenuEdit, "&Edit", "&Izmene"},
    {maintext::kMenuLabel, "&Label", "&Nalepnica"},
    {maintext::kMenuObject, "&Object", "&Objekat"},
    {maintext::kMenuBooklet, "&Booklet", "&Knjižica"},
    {maintext::kMenuView, "&View", "&Prikaz"},
    {maintext::kMenuTools, "&Tools", "&Alati"},
    {maintext::kMenuHelp, "&Help", "Po&moć"},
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
    {maintext::kTbToolbox, "Toolbox", "Kutija sa alatima"},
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
     "Kutija sa alatima prati izabrani objekat."},
    {maintext::kBrowserPlaceholder, "Pictures of a folder show here.",
     "Ovde se prikazuju slike iz fascikle."},
    {maintext::kSplashNotice, "Labels and covers for CDs and DVDs",
     "Nalepnice i omoti za CD i DVD"},
    {maintext::kThemeVista, "Vista", "Vista"},
    {maintext::kThemeDefault, "Default", "Podrazumevani"},
    {maintext::kThemeFlat, "Flat", "Ravni"},
    {maintext::kThemeDark, "Dark", "Tamni"},
    {maintext::kThemeHighContrast, "High Contrast", "Visoki kontrast"},
    {maintext::kSettingsReset,
     "The settings file \"%s\" is damaged or could not be read. The settings start again from "
     "their defaults; the old file is kept beside it with the ending \".damaged\".",
     "Datoteka podešavanja \"%s\" je oštećena ili nije mogla biti pročitana. Podešavanja počinju "
     "ponovo od podrazumevanih; stara datoteka je sačuvana pored nje sa nastavkom \".damaged\"."},
};

}  // namespace

const QList<TCommandDef>& CommandTable() { return Commands(); }

const TCommandDef* FindCommand(const QString& name) {
  for (const TCommandDef& d : Commands())
    if (name == QLatin1String(d.spec.name)) return &d;
  return nullptr;
}

void RegisterMainTexts() {
  static const bool done = [] {
    // One registration call per row keeps the table a plain array.
    for (const lang::BuiltInText& t : kTexts) lang::RegisterTexts(lang::kCommonForm, {t});
    RegisterDocActionTexts();
    return true;
  }();
  (void)done;
}

QString MainText(int id) {
  RegisterMainTexts();
  return lang::Text(lang::kCommonForm, id);
}

QString ThemeCaption(const QString& theme) {
  const struct {
    const char* name;
    int text;
  } themes[] = {{"Vista", maintext::kThemeVista},
                {"Default", maintext::kThemeDefault},
                {"Flat", maintext::kThemeFlat},
                {"Dark", maintext::kThemeDark},
                {"High Contrast", maintext::kThemeHighContrast}};
  for (const auto& t : themes)
    if (theme == QLatin1String(t.name)) return MainText(t.text);
  return theme;
}

QList<QAction*> CreateCommandActions(QObject* owner, TfrmVeltraneMain* window) {
  RegisterMainTexts();
  TActionOptions options;
  options.textForm = lang::kCommonForm;
  QList<QAction*> made = CreateActions(window, owner, Commands(), options);
  for (QAction* a : made)
    if (const TCommandDef* d = FindCommand(a->objectName()); d && d->hidden) a->setVisible(false);
  return made;
}
