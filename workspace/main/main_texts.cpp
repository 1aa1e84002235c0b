/*
 * Holds the built-in English and Serbian texts in one table and hands them to the language layer
 * the first time one is asked for. MainText registers before it looks a number up, and
 * ThemeCaption gets its words through MainText, so callers need no set-up call of their own.
 * Registration and lookup meet in the shared form name lang::kCommonForm and the text number. The
 * state kept here is the once-only flag inside RegisterMainTexts, which also brings in the
 * document commands' texts.
 */
#include "workspace/main/main_texts.h"

#include "platform/lang/lang.h"
#include "workspace/document/doc_actions.h"

namespace {

// Each row is a text number, the English text and the Serbian text, in that order. Numbers must
// stay unique within the table, since a text is found by its number. Both languages carry the same
// %s places in the same order: in kSaveFailed the first stands inside the quotes and the second
// after the line break, so a translation that swapped them would swap the inserted values too. The
// & before a letter marks the menu shortcut and is chosen per language. The patterns in the filter
// rows, such as (*.vrx), must be the same in both. Where a long text is split over several
// literals, the blank at the end of a piece keeps two words apart.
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

// Cheap enough to call before each lookup: after the first run a call just tests the finished
// static. The first caller pays for registering the whole table.
void RegisterMainTexts() {
  // The initialiser of a function-local static runs on the first call, and threads that arrive
  // meanwhile wait until it has finished. If it throws, the static counts as not initialised and
  // the next call starts again from the first row. Nothing called from inside the lambda may come
  // back to RegisterMainTexts or MainText, because entering the initialiser again while it runs is
  // undefined behaviour.
  static const bool done = [] {
    // One registration call per row keeps the table a plain array.
    for (const lang::BuiltInText& t : kTexts) lang::RegisterTexts(lang::kCommonForm, {t});
    // Inside the same once-only block, so the document commands' texts are registered too before
    // the first MainText call goes on to its lookup.
    RegisterDocActionTexts();
    // The value itself means nothing; it gives the static something to be initialised with, and
    // the cast to void below keeps it from being reported as unused.
    return true;
  }();
  (void)done;
}

// The result is a string of its own, so a caption already set on a widget does not follow a later
// change of language; the caller has to ask again. For example, maintext::kOk is 6, and row 6
// holds "&Ok" in English and "&U redu" in Serbian.
QString MainText(int id) {
  // Must come before the lookup: a text may be wanted before any window exists, and this call may
  // be the one that fills the table.
  RegisterMainTexts();
  // This has to be the form name the rows were registered under; changing it in one of the two
  // places would part the lookup from its rows.
  return lang::Text(lang::kCommonForm, id);
}

// The name is compared exactly, including case: "High Contrast" finds number 384 and shows as
// "Visoki kontrast" in Serbian, while "dark" matches no row and comes back as "dark". The result
// is for display; a translated caption such as "Tamni" is not a name this function recognises.
QString ThemeCaption(const QString& theme) {
  // Pairs the fixed theme names with their text numbers. A new theme needs a row here, a number in
  // maintext and a row in kTexts; without the row here its untranslated name is shown.
  const struct {
    // The same in every language, and compared as Latin-1, so it must keep to characters of that
    // set.
    const char* name;
    // A number instead of the finished text, so that the language is settled at the moment of the
    // call.
    int text;
  } themes[] = {{"Vista", maintext::kThemeVista},
                {"Default", maintext::kThemeDefault},
                {"Flat", maintext::kThemeFlat},
                {"Dark", maintext::kThemeDark},
                {"High Contrast", maintext::kThemeHighContrast}};
  // The first match ends the search, and MainText is called for that row alone.
  for (const auto& t : themes)
    if (theme == QLatin1String(t.name)) return MainText(t.text);
  // Reached by a name outside the table, an empty one included.
  return theme;
}
