#pragma once
// The main window: the menu bar, seven toolbars, the toolbox and image-browser docks, the
// status bar and one tab per open design. It owns the settings store, the recent-files list
// and the open document windows, and it is the host every document window reports to.
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <memory>

#include "core/document/label_host.h"
#include "workspace/document/doc_host.h"
#include "workspace/document/doc_label_host.h"
#include "workspace/main/main_commands.h"
#include "workspace/main/new_wizard_command.h"
#include "workspace/main/recent_files.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolBar;
class TRegistryCenter;
class TScopedDocCommandHooks;
class TfrmDoc;
class TmbTBXComboBox;
class TmbTBXEdit;
class TmbTBXFloatSpinEdit;
class TmbTBXJvTabBar;
class TmbTBXHint;
class TVistaAltFix;
class TfrmToolbox;
class TmbTBXPanel;

// How the window starts (tests change these).
struct TMainWindowOptions {
  QString storeFile;            // the settings store's file; empty: the per-user file
  bool startTimer = true;       // the first-start question half a second after start
  bool show = true;             // show the window at the end of its creation
};

class TfrmVeltraneMain : public QMainWindow, public TDocHost, public TNewWizardHost {
  Q_OBJECT
 public:
  explicit TfrmVeltraneMain(const TMainWindowOptions& options = {}, QWidget* parent = nullptr);
  ~TfrmVeltraneMain() override;

  // ---- documents ----
  TfrmDoc* GetActiveDocument() const;
  int DocumentCount() const { return static_cast<int>(FDocuments.size()); }
  TfrmDoc* GetDocument(int index) const { return FDocuments.value(index); }
  // Opens a design (or a template as a new untitled design). False when nothing was opened: a
  // missing design or a file that does not read (the user was told; open designs unchanged).
  bool OpenDocument(const QString& path, bool asTemplate);
  void OpenStartupFiles();
  // The designs named at start, until OpenStartupFiles opens them: the start-up questions wait
  // for them.
  QStringList FStartupFiles;

  // ---- commands: the handlers the command table names (Sender: the action, may be null) ----
  void ANewExecute(QAction* Sender = nullptr);
  void AOpenExecute(QAction* Sender = nullptr);
  void ANewFromTemplateExecute(QAction* Sender = nullptr);
  void ASaveExecute(QAction* Sender = nullptr);
  void ASaveAsExecute(QAction* Sender = nullptr);
  void ACloseExecute(QAction* Sender = nullptr);
  void AExitExecute(QAction* Sender = nullptr);
  void AResetTutorialsExecute(QAction* Sender = nullptr);
  // File > Print and "Get From Print Layout": the print dialog on the active design.
  void APrintExecute(QAction* Sender = nullptr);
  // File > Printer Setup; Tools > Options and Language; the Help menu; the Label menu's dialogs.
  void APrintSetupExecute(QAction* Sender = nullptr);
  void AConfigExecute(QAction* Sender = nullptr);
  void ALanguageExecute(QAction* Sender = nullptr);
  void AContentsExecute(QAction* Sender = nullptr);
  void ATipOfTheDayExecute(QAction* Sender = nullptr);
  void ATutorialExecute(QAction* Sender = nullptr);
  void ACheckForUpdatesExecute(QAction* Sender = nullptr);
  void AAboutExecute(QAction* Sender = nullptr);
  // Online Support, Product Web Page, Support Forum and Send E-mail (by the sender's name).
  void AWebLinkExecute(QAction* Sender = nullptr);
  void ALabelPropertiesExecute(QAction* Sender = nullptr);
  void ACustomFieldsExecute(QAction* Sender = nullptr);
  // File > Export of the part the sender names (Export Current: the part shown).
  void AExportExecute(QAction* Sender = nullptr);
  void ABkPropertiesExecute(QAction* Sender = nullptr);
  void AFileListExecute(QAction* Sender = nullptr);
  void ANewWizardExecute(QAction* Sender = nullptr);
  void AConfigWizardExecute(QAction* Sender = nullptr);
  // Chooses and applies a language (empty: the locale's), stores it and re-translates every
  // open window.
  void SetLanguage(const QString& name);
  // Opens the help at context; -1: the focused control's, else that of the nearest control
  // around it in its window, else the contents.
  void ShowHelp(int context);
  void ALockRatioExecute(QAction* Sender = nullptr);
  // Zoom out (Tag 1) or in (Tag 2) by a quarter step of the zoom box.
  void AZoomInExecute(QAction* Sender);
  // Runs the active document's command of the sender's name, and takes over its check mark.
  void AAnyDocActionExecute(QAction* Sender);
  // The design commands the main window carries out on the active document (their tag or
  // name picks the variant).
  void AAlignExecute(QAction* Sender);
  void AZoomFitExecute(QAction* Sender);
  void AMoveUpExecute(QAction* Sender);
  void AMoveDownExecute(QAction* Sender);
  void AGroupExecute(QAction* Sender);
  void AUngroupExecute(QAction* Sender);
  void ASelectAllExecute(QAction* Sender);
  void AResetSizeExecute(QAction* Sender);
  void ABookAddExecute(QAction* Sender);
  void ABookPrevExecute(QAction* Sender);
  void ABookDeleteExecute(QAction* Sender);
  void ABookPageLeftExecute(QAction* Sender);
  void MRUListClick(const QString& fileName);
  // Sets the zoom box and applies it to the active design (kept within 25..500).
  void SetZoom(int percent);
  // The zoom box's text as a zoom: "%" removed, rounded half to even, kept within 25..500.
  static int ParseZoomText(const QString& text);

  // ---- tabs ----
  void JvTabBar1TabSelected(int index);
  // Closes the document of tab index after its save question; false when it stays open.
  bool JvTabBar1TabClosed(int index);
  // Shows the commands of the parts the active design uses.
  void RefreshPartCommands();
  // The active document's commands take the main window's captions (after a tab change).
  void RefreshDocActionCaptions();
  // Every text of the window again in the current language (after a language switch).
  void RetranslateUi();

  // ---- recent files ----
  void AddToRecentFiles(const QString& path) override;
  void RemoveFromRecentFiles(const QString& path);
  void LoadRecentFiles();
  void SaveRecentFiles();
  const TRecentFiles& RecentFiles() const { return FRecent; }

  // ---- life cycle ----
  void FormShow();
  void Timer1Timer();
  // Asks every modified design's save question; false when one was refused.
  bool FormCloseQuery();
  void FormClose();
  void UpdateSizeIncrements();
  void AppHint(const QString& hint);

  // ---- parts for other windows and tests ----
  TRegistryCenter& RC() const { return *FRC; }
  QAction* Action(const QString& name) const { return FActionByName.value(name); }
  QList<QAction*> Actions() const { return FActions; }
  TmbTBXJvTabBar* TabBar() const { return JvTabBar1; }
  QStackedWidget* PageList() const { return JvPageList1; }
  QMenu* RecentMenu() const { return FRecentMenu; }
  TNewWizardData FNewWizardData;

  // ---- TDocHost ----
  TfrmDoc* ActiveDocument() const override { return GetActiveDocument(); }
  QList<TfrmDoc*> Documents() const override { return FDocuments; }
  void SetDocumentCaption(TfrmDoc* doc, const QString& caption) override;
  void SetDocumentModifiedMark(TfrmDoc* doc, bool modified) override;
  void SetStatusText(const QString& text) override;
  void EnableToolboxPanel(TToolboxPanel panel, bool value) override;
  void LoadToolboxFrom(TCDObject* object) override;
  void CheckToolboxLabelItem(int item) override;
  void DocumentPartsChanged(TfrmDoc* doc) override;
  void ShowSizeToolbar(const TSizeToolbarValues& values) override;
  void SetMainCommandState(const QString& name, bool enabled, bool checked) override;
  void SetMainCommandVisible(const QString& name, bool visible) override;
  QString MainCommandCaption(const QString& name) const override;
  QAction* MainCommand(const QString& name) const override { return Action(name); }
  void SetBookletPageText(const QString& text) override;
  void ShowZoom(int percent) override;
  bool SaveDocument(TfrmDoc* doc) override;
  // The window's commands carry the keys of the document commands it forwards: the same key
  // bound on the document as well would be ambiguous and run neither.
  bool ForwardsDocumentShortcuts() const override { return true; }

  // ---- TNewWizardHost ----
  TNewWizardData& WizardAnswers() override { return FNewWizardData; }
  TRegistryCenter& WizardSettings() override { return RC(); }
  TfrmDoc* OpenWizardDesign(const QString& templatePath) override;
  QAction* WizardCommand(const QString& name) const override { return Action(name); }
  QWidget* WizardWindow() override { return this; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  // Files dropped on the window (drop::DropFilesOnMainWindow).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The program's key preview: F1 in any window opens its help (ShowHelp); arrow keys on a
  // design move (or, with Shift, size) the selection through the size boxes.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(const TMainWindowOptions& options);
  // The editors and main commands the document windows' commands call.
  void InstallDocumentCommandHooks();
  void BuildActions();
  void BuildMenus();
  void BuildToolbars();
  void BuildDocks();
  void BuildCentre();
  void BuildStatusBar();
  void ApplyTheme(const QString& name);
  void LoadSettingsBlobs();
  void CopyShippedFilesOnce();
  void RestoreLayout();
  void SaveLayout();
  void RebuildRecentMenu();
  // A new document window (not yet in a tab).
  TfrmDoc* CreateDocument();
  // Gives doc (the last of FDocuments) its page and tab and selects it.
  void AddDocumentTab(TfrmDoc* doc);
  // Takes doc out of the lists, its page and (unless it is the last) its tab, and frees it.
  void RemoveDocument(TfrmDoc* doc);
  void UpdateTabText(TfrmDoc* doc);
  void UpdateTitle();
  bool SaveDocumentAs(TfrmDoc* doc);
  bool WriteDocument(TfrmDoc* doc, const QString& fileName);
  void ShowFirstUsedPart(TfrmDoc* doc);
  // Shows a part through the document's view command, or directly while it has none.
  void ShowPart(TfrmDoc* doc, int side, const char* view);
  void ApplyZoomBox();
  QStringList DesignFilters() const;

  std::unique_ptr<TRegistryCenter> FRC;
  TRegistryCenter* FPreviousSettings = nullptr;
  std::unique_ptr<TDocLabelHost> FLabelHost;
  TLabelHost* FPreviousLabelHost = nullptr;
  // The document commands' hooks are this window's while it lives; those before it come back
  // when it goes.
  std::unique_ptr<TScopedDocCommandHooks> FDocCommandHooks;
  QList<TfrmDoc*> FDocuments;
  QHash<TfrmDoc*, QString> FCaptions;
  QHash<TfrmDoc*, bool> FModifiedMarks;
  TRecentFiles FRecent;
  bool FClosed = false;
  bool FStateRestored = false;  // toolbar positions read at the first show

  QList<QAction*> FActions;
  QHash<QString, QAction*> FActionByName;
  QActionGroup* FViewGroup = nullptr;

  TmbTBXPanel* Panel1 = nullptr;
  TmbTBXJvTabBar* JvTabBar1 = nullptr;
  TVistaAltFix* FAltFix = nullptr;  // owned by the window
  TfrmToolbox* FToolbox = nullptr;  // in the toolbox dock
  TMainCommands FCommands{[this] { return GetActiveDocument(); }};
  TmbTBXHint* FHint = nullptr;      // owned by the window
  QStackedWidget* JvPageList1 = nullptr;
  QToolBar* TBMainToolbar = nullptr;
  QToolBar* TBEditToolbar = nullptr;
  QToolBar* TBZoomToolbar = nullptr;
  QToolBar* TBBookletToolbar = nullptr;
  QToolBar* TBSizeToolbar = nullptr;
  QToolBar* TBObjectToolbar = nullptr;
  QToolBar* TBViewToolbar = nullptr;
  QDockWidget* TBToolbox = nullptr;
  QDockWidget* TBImageBrowser = nullptr;
  QMenu* FRecentMenu = nullptr;
  QMenu* FStyleMenu = nullptr;
  TmbTBXComboBox* TBXComboBoxItem1 = nullptr;
  TmbTBXEdit* TBXEditItem1 = nullptr;
  TmbTBXFloatSpinEdit* ObjX = nullptr;
  TmbTBXFloatSpinEdit* ObjY = nullptr;
  TmbTBXFloatSpinEdit* ObjWidth = nullptr;
  TmbTBXFloatSpinEdit* ObjHeight = nullptr;
  QLabel* FStatusPanel0 = nullptr;
  QLabel* FStatusPanel1 = nullptr;
  QTimer* Timer1 = nullptr;
  QString FTheme;
};

// The main window while it exists; nullptr otherwise.
extern TfrmVeltraneMain* frmVeltraneMain;
