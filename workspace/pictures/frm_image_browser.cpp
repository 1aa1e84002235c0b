/*
 * Offers pictures from disk and from the web in two tabs of one widget. Folder navigation sets
 * FRoot and the Back and Forward lists, then RootChanged brings the models, views, address box and
 * settings in line. One proxy model and one selection serve both the icon view and the details
 * view, while thumbnails arrive later through the loader's signal. Favorites and web history are
 * string lists, saved to files after each edit. The constructor has to create the actions, type
 * icons and thumbnail loader before the tabs that use them.
 */
#include "workspace/pictures/frm_image_browser.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QActionGroup>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeDatabase>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTreeView>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/action_rows.h"
#include "controls/form_teardown.h"
#include "controls/plain_text.h"
#include "controls/screen_area.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "platform/imaging/reduced_picture.h"
#include "platform/lang/lang.h"
#include "workspace/pictures/frm_manage_favorites.h"
#include "workspace/pictures/image_browser_rules.h"
#include "workspace/pictures/thumbnail_loader.h"

namespace imgbrowse {

// The folder's items the browser lists (sub-folders, pictures, designs), with thumbnails as the
// pictures' icons in the thumbnails style. Thumbnails come from the loader; until one is ready
// the file's own icon shows.
class TPictureFolderModel : public QSortFilterProxyModel {
 public:
  // When a thumbnail arrives, only that item's decoration is reported as changed, and the view
  // then asks data for it again. A path the proxy does not list gives an invalid index and is
  // passed over.
  TPictureFolderModel(QFileSystemModel* files, TThumbnailLoader* loader, QObject* parent)
      : QSortFilterProxyModel(parent), files_(files), loader_(loader) {
    setSourceModel(files);
    // An icon is inserted at the default cost of 1, so up to 2000 are kept; the least recently
    // used go first and are asked of the loader again when needed.
    icons_.setMaxCost(2000);
    QObject::connect(loader, &TThumbnailLoader::ThumbnailReady, this, [this](const QString& path) {
      const QModelIndex i = mapFromSource(files_->index(path));
      if (i.isValid()) emit dataChanged(i, i, {Qt::DecorationRole});
    });
  }
  void SetThumbnails(bool on) {
    if (thumbnails_ == on) return;
    thumbnails_ = on;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
  }
  // For a picture in the thumbnails style the order is cached icon, thumbnail from the loader,
  // then the file's own icon. Asking the loader is also what orders a missing thumbnail, so the
  // first call for an item may return the ordinary icon.
  QVariant data(const QModelIndex& proxyIndex, int role) const override {
    if (role == Qt::DecorationRole && thumbnails_ && proxyIndex.column() == 0) {
      const QModelIndex source = mapToSource(proxyIndex);
      if (!files_->isDir(source)) {
        const QString path = files_->filePath(source);
        if (IsPictureFile(path)) {
          // An icon, so that every item takes the view's icon size whatever the picture's shape.
          if (const QIcon* icon = icons_.object(path)) return *icon;
          const QImage image = loader_->Thumbnail(path);
          if (!image.isNull()) {
            auto* icon = new QIcon(QPixmap::fromImage(image));
            // The cache now owns the icon. It would delete it at once only if the cost exceeded
            // the limit, so at cost 1 of 2000 the pointer still holds for the next line.
            icons_.insert(path, icon);
            return *icon;
          }
        }
      }
    }
    const QVariant own = QSortFilterProxyModel::data(proxyIndex, role);
    // Without an icon theme the folders still look like folders.
    if (role == Qt::DecorationRole && proxyIndex.column() == 0 && own.value<QIcon>().isNull() &&
        files_->isDir(mapToSource(proxyIndex)))
      return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    return own;
  }
  // RootChanged calls this so that the icons of the folder left behind do not fill the cache.
  void Forget() { icons_.clear(); }
  // Lists the items of another file model (the views are reset).
  void SetFiles(QFileSystemModel* files) {
    // Set before setSourceModel, because the filter and data read files_ and the reset must
    // already find the new model there.
    files_ = files;
    icons_.clear();
    setSourceModel(files);
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QModelIndex source = files_->index(row, 0, parent);
    // Folders pass for a second reason besides being listed: if a parent of the shown folder were
    // filtered out, mapFromSource could not give the views a root index.
    if (files_->isDir(source)) return true;
    return IsListedFile(files_->fileName(source));
  }

 private:
  QFileSystemModel* files_;
  TThumbnailLoader* loader_;
  bool thumbnails_ = true;
  // Mutable because data is const and still has to remember the icons it makes.
  mutable QCache<QString, QIcon> icons_;
};

// The icons and type names of the browser's files and folders, asked of the icon theme once per
// kind of item and file type rather than once per file: looking up a type's icon can take the
// theme a file look-up in each of its folders, and a folder read in one go hands the model a
// thousand files at once. Files the browser does not list are not looked up at all. The file
// models ask it on the user-interface thread only.
class TFileTypeIcons : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override {
    auto it = kinds_.find(type);
    if (it == kinds_.end()) it = kinds_.insert(type, QAbstractFileIconProvider::icon(type));
    return *it;
  }
  QIcon icon(const QFileInfo& info) const override { return Of(info).icon; }
  QString type(const QFileInfo& info) const override { return Of(info).type; }

 private:
  struct TEntry {
    QIcon icon;
    QString type;
  };
  // Finds or makes the entry for a kind of item. The reference points into the hash and may not
  // outlive the next insertion, so the callers copy the icon or the type at once.
  const TEntry& Of(const QFileInfo& info) const {
    static const TEntry unlisted;
    const bool dir = info.isDir();
    // Leaving here comes before the MIME lookup, which may have to open the file.
    if (!dir && !IsListedFile(info.fileName())) return unlisted;
    // What the icon and the name depend on besides the type: a drive, the home folder, a link.
    QString key = info.isSymLink() ? QStringLiteral("L") : QStringLiteral("-");
    // Sample keys: "-Fimage/png" for a PNG file, "LFimage/png" for a link to one, "-H" for the
    // home folder and "-D" for an ordinary folder. A thousand PNG files therefore share one entry.
    if (dir)
      key += info.isRoot() ? u'R' : info.absoluteFilePath() == QDir::homePath() ? u'H' : u'D';
    else
      key += u'F' + mimes_.mimeTypeForFile(info).name();
    auto it = types_.find(key);
    if (it == types_.end()) it = types_.insert(key, TEntry{QAbstractFileIconProvider::icon(info), QAbstractFileIconProvider::type(info)});
    return *it;
  }
  QMimeDatabase mimes_;
  mutable QHash<QString, TEntry> types_;
  mutable QHash<int, QIcon> kinds_;
};

// Every item of an icon view takes one grid cell with room for the icon size, whether or not
// its picture is ready and whatever its shape, so that the view can size items by the first and
// ask only for the items it shows.
class TThumbnailDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* view = qobject_cast<const QListView*>(option.widget);
    // The list style clears the grid size, and then the standard hint applies. With the 80 pixel
    // wide grid of the icons style an item is 76 wide.
    if (view && view->viewMode() == QListView::IconMode && view->gridSize().isValid())
      return view->gridSize() - QSize(4, 4);
    return QStyledItemDelegate::sizeHint(option, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (const auto* view = qobject_cast<const QListView*>(option->widget)) {
      // Room for the picture is reserved even when the model returned no icon; otherwise the text
      // would jump once the thumbnail arrives.
      option->features |= QStyleOptionViewItem::HasDecoration;
      option->decorationSize = view->iconSize();
    }
  }
};

}  // namespace imgbrowse

namespace {

const QString kForm = QStringLiteral("frmImageBrowser");

// The numbers tie these texts to their users: the action rows, the menus' TextId property and
// ApplyTexts refer to them, so renumbering one means changing it there too.
void RegisterBrowserTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {
        {0, "Local disk", "Lokalni disk"},
        {1, "Internet", "Internet"},
        {2, "Back", "Nazad"},
        {3, "Previous folder", "Prethodna fascikla"},
        {4, "Forward", "Napred"},
        {5, "Next folder", "Sledeća fascikla"},
        {6, "Up", "Gore"},
        {7, "Parent folder", "Nadređena fascikla"},
        {8, "View", "Prikaz"},
        {9, "&List", "&Lista"},
        {10, "&Icons", "&Ikone"},
        {11, "&Details", "&Detalji"},
        {12, "&Thumbnails", "&Sličice"},
        {13, "Favorites", "Omiljeno"},
        {14, "&Add to Favorites", "&Dodaj u omiljeno"},
        {15, "&Manage Favorites", "&Uredi omiljeno"},
        {16, "Home", "Početna"},
        {17, "Navigate to home", "Idi na početnu stranu"},
        {18, "Refresh", "Osveži"},
        {19, "Settings", "Podešavanja"},
        {20, "Set This as a &Home page", "Postavi ovu kao &početnu stranu"},
        {21, "Set &Blank page as a Home page", "Postavi &praznu stranu kao početnu"},
        {22, "Keep &History", "Čuvaj &istoriju"},
        {23, "Address / Search", "Adresa / pretraga"},
        {24, "Not every image available on the Internet is free to use in your designs. Please check "
             "specific artwork terms.",
         "Nije svaka slika sa Interneta slobodna za upotrebu u vašim dizajnima. Proverite uslove "
         "korišćenja pojedinačnih slika."},
        {25, "&Add selected", "&Dodaj izabrane"},
        {26, "Folder", "Fascikla"},
    });
    return true;
  }();
  (void)done;
}

QString BrowserText(int id) { return lang::Text(kForm, id); }

// name, text, key, second key, icon, tag, checkable, tool tip; handler.
const QList<TActionRow<TfrmImageBrowser>>& BrowserActionRows() {
  using F = TfrmImageBrowser;
  // The four view rows share one handler and differ by their tags 1 to 4. SpTBXItem10 and
  // SpTBXItem11 on the web tab reuse the favorites handlers of the folder tab, which look at the
  // open tab to find their list.
  static const QList<TActionRow<F>> rows = {
      {{"SpTBXItem5", 2, nullptr, nullptr, "go-previous", 0, false, 3}, &F::SpTBXItem5Click},
      {{"SpTBXItem6", 4, nullptr, nullptr, "go-next", 0, false, 5}, &F::SpTBXItem6Click},
      {{"SpTBXItem7", 6, nullptr, nullptr, "go-up", 0, false, 7}, &F::SpTBXItem7Click},
      {{"mnuList", 9, nullptr, nullptr, nullptr, 1, true}, &F::mnuListClick},
      {{"mnuIcons", 10, nullptr, nullptr, nullptr, 2, true}, &F::mnuListClick},
      {{"mnuDetails", 11, nullptr, nullptr, nullptr, 3, true}, &F::mnuListClick},
      {{"mnuThumbnails", 12, nullptr, nullptr, nullptr, 4, true}, &F::mnuListClick},
      {{"SpTBXItem8", 14}, &F::SpTBXItem8Click},
      {{"SpTBXItem9", 15}, &F::SpTBXItem9Click},
      {{"SpTBXItem1", 2, nullptr, nullptr, "go-previous"}, &F::SpTBXItem1Click},
      {{"SpTBXItem2", 4, nullptr, nullptr, "go-next"}, &F::SpTBXItem2Click},
      {{"SpTBXItem4", 16, nullptr, nullptr, "go-home", 0, false, 17}, &F::SpTBXItem4Click},
      {{"SpTBXItem3", 18, nullptr, nullptr, "view-refresh"}, &F::SpTBXItem3Click},
      {{"SpTBXItem12", 20}, &F::SpTBXItem12Click},
      {{"SpTBXItem13", 21}, &F::SpTBXItem13Click},
      {{"mnuKeepHistory", 22, nullptr, nullptr, nullptr, 0, true}, &F::mnuKeepHistoryClick},
      {{"SpTBXItem10", 14}, &F::SpTBXItem8Click},
      {{"SpTBXItem11", 15}, &F::SpTBXItem9Click},
  };
  return rows;
}

QMenu* NewMenu(const char* name, int titleId, QWidget* parent) {
  auto* m = new QMenu(parent);
  m->setObjectName(QLatin1String(name));
  // The title's number stays with the menu so that ApplyTexts can set the title again in another
  // language.
  m->setProperty("TextId", titleId);
  m->setTitle(BrowserText(titleId));
  return m;
}

// A menu on a toolbar opens at the first click.
void AddMenuButton(QToolBar* bar, QMenu* menu) {
  bar->addAction(menu->menuAction());
  if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(menu->menuAction())))
    b->setPopupMode(QToolButton::InstantPopup);
}

}  // namespace

TfrmImageBrowser::TfrmImageBrowser(QWidget* parent, std::unique_ptr<TWebView> web)
    : QWidget(parent), FWeb(std::move(web)) {
  RegisterBrowserTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, 2145);
  // From here on FWeb is never null, so the handlers use it without a check.
  if (!FWeb) FWeb = std::make_unique<TDesktopWebView>();
  OnManageFavorites = [this](QStringList& list) { return ManageFavorites(list, window()); };

  TActionOptions options;
  options.textForm = kForm;
  options.widgetShortcuts = true;
  // Both tabs look their actions up by name while they are built, so the actions must exist first.
  FActions = CreateActions(this, this, BrowserActionRows(), options);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* local = new QWidget(PageControl1);
  local->setObjectName(QStringLiteral("tsLocalDisk"));
  auto* internet = new QWidget(PageControl1);
  internet->setObjectName(QStringLiteral("tsInternet"));
  PageControl1->addTab(local, QString());
  PageControl1->addTab(internet, QString());
  layout->addWidget(PageControl1);

  // The file models are given this as a plain pointer, so it is made before BuildLocalTab creates
  // the first of them.
  FTypeIcons = std::make_unique<imgbrowse::TFileTypeIcons>();
  const QString userFolder = GetUserDataFolder();
  // Without a user folder the loader gets an empty path; appending the name would give a relative
  // path in the working folder.
  FThumbnails = std::make_unique<imgbrowse::TThumbnailLoader>(userFolder.isEmpty() ? QString() : userFolder + QStringLiteral("Thumbnails"));
  BuildLocalTab(local);
  BuildInternetTab(internet);
  ApplyTexts();

  // Lists first, so that the first navigation can already be remembered.
  FFolderFavorites = imgbrowse::LoadList(ListFile(imgbrowse::kFolderFavoritesFile), false);
  FNetFavorites = imgbrowse::LoadList(ListFile(imgbrowse::kNetFavoritesFile), false);
  FNetHistory = imgbrowse::LoadList(ListFile(imgbrowse::kNetHistoryFile));
  FillFavoritesMenu(FFolderFavorites, mnuFileFav);
  FillFavoritesMenu(FNetFavorites, mnuNetFav);
  SpTBXComboBox1->addItems(FNetHistory);
  // Filling an empty combo box selects its first entry and shows it; the address line should start
  // blank.
  SpTBXComboBox1->setEditText(QString());
  const TRegistryCenter* store = GetSettings();
  mnuKeepHistory->setChecked(settings::Get<settings::KeepHistory>(store));

  const int tab = settings::Get<settings::LastTab>(store);
  // Any stored number other than 1 opens the folder tab.
  PageControl1->setCurrentIndex(tab == 1 ? 1 : 0);
  // Connected after the tab is restored, so that restoring it does not write the setting back.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmImageBrowser::PageControl1Change);
  // The web tab shows its home page; the desktop's browser opens only when the user asks.
  FWeb->OnNavigateComplete = [this](const QUrl& url) { WebBrowser1NavigateComplete(url); };
  // The callback is set first, so the address line hears of this page as well. The false marks a
  // navigation the user did not ask for; clicks and typed addresses pass true.
  FWeb->Navigate(QUrl::fromUserInput(settings::Get<settings::NetHome>(GetSettings())), false);
  // A view that shows no page inside has nothing to step back to or reload: these buttons
  // would only open the desktop's browser again.
  for (const char* name : {"SpTBXItem1", "SpTBXItem2", "SpTBXItem3"})
    actions::Find(FActions, QLatin1String(name))->setEnabled(FWeb->ShowsPages());
  // Wide enough for both tabs' toolbars whole (Favorites included) and the folder names.
  setMinimumWidth(std::max({SpTBXToolbar2->sizeHint().width(), SpTBXToolbar1->sizeHint().width(), 200}) + 8);

  SetViewStyle(settings::Get<settings::FileView>(store));
  const QString last = settings::Get<settings::LastFolder>(GetSettings());
  // With no folder remembered the program's own Backgrounds folder is tried. If the first choice
  // is not a readable folder, the documents folder follows and then the home folder.
  const QString first = last.isEmpty() ? GetExeFolder() + QStringLiteral("Backgrounds") : last;
  if (!SetRootFolder(first) && !SetRootFolder(GetMyDocumentsFolder())) SetRootFolder(QDir::homePath());
}

TfrmImageBrowser::~TfrmImageBrowser() {
  // Signals of the child widgets are cut first, because their slots would reach into an object
  // that is already being taken apart.
  DisconnectChildren(this);
  // Decodes under way are not waited for: they stop at their next row and report nothing.
  FThumbnails->CancelPending();
  // The callback captures this, so it must not be called any more once destruction has begun.
  FWeb->OnNavigateComplete = nullptr;
}

// Builds the folder tab. The order counts: the tree model comes before its completer and tree, the
// proxy before both views, and the icon view before the details view, which borrows its selection.
void TfrmImageBrowser::BuildLocalTab(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  SpTBXToolbar2 = new QToolBar(page);
  SpTBXToolbar2->setObjectName(QStringLiteral("SpTBXToolbar2"));
  SpTBXToolbar2->setIconSize(QSize(16, 16));
  for (const char* name : {"SpTBXItem5", "SpTBXItem6", "SpTBXItem7"})
    SpTBXToolbar2->addAction(actions::Find(FActions, QLatin1String(name)));
  mnuView = NewMenu("mnuView", 8, page);
  // An action group is exclusive by default, so checking one view style unchecks the others.
  FViewGroup = new QActionGroup(this);
  for (const char* name : {"mnuList", "mnuIcons", "mnuDetails", "mnuThumbnails"}) {
    QAction* a = actions::Find(FActions, QLatin1String(name));
    FViewGroup->addAction(a);
    mnuView->addAction(a);
  }
  AddMenuButton(SpTBXToolbar2, mnuView);
  mnuFileFav = NewMenu("mnuFileFav", 13, page);
  mnuFileFav->addAction(actions::Find(FActions, QStringLiteral("SpTBXItem8")));
  mnuFileFav->addAction(actions::Find(FActions, QStringLiteral("SpTBXItem9")));
  // Two actions and this separator are the three fixed entries that FillFavoritesMenu leaves in
  // place; adding one here means changing its start index.
  mnuFileFav->addSeparator();
  AddMenuButton(SpTBXToolbar2, mnuFileFav);
  layout->addWidget(SpTBXToolbar2);

  VirtualExplorerCombobox1 = new TmbTBXComboBox(page);
  VirtualExplorerCombobox1->setObjectName(QStringLiteral("VirtualExplorerCombobox1"));
  VirtualExplorerCombobox1->setEditable(true);
  // Typed text is not added by the box itself; RootChanged adds a folder once it has really been
  // opened.
  VirtualExplorerCombobox1->setInsertPolicy(QComboBox::NoInsert);
  VirtualExplorerCombobox1->setMinimumContentsLength(8);
  // Long paths would otherwise widen the box and with it the whole panel.
  VirtualExplorerCombobox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FFolderTreeModel = new QFileSystemModel(this);
  FFolderTreeModel->setIconProvider(FTypeIcons.get());
  // The tree is read once; only the folder shown is watched for changes.
  FFolderTreeModel->setOption(QFileSystemModel::DontWatchForChanges, true);
  FFolderTreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FFolderTreeModel->setRootPath(QString());
  // The completer shares the tree's model, whose filter lets only folders through, so it offers no
  // files.
  auto* completer = new QCompleter(FFolderTreeModel, VirtualExplorerCombobox1);
  VirtualExplorerCombobox1->setCompleter(completer);
  const auto go = [this] {
    // A relative path is taken from the folder shown, never from the program's working folder.
    const QString typed = QDir::fromNativeSeparators(VirtualExplorerCombobox1->currentText().trimmed());
    // With /data/art shown, typing "sky" opens /data/art/sky. If that folder cannot be opened, or
    // nothing was typed, the box goes back to the folder shown.
    const QString path = typed.isEmpty() || QDir::isAbsolutePath(typed) ? typed : QDir(FRoot).filePath(typed);
    if (!SetRootFolder(path)) VirtualExplorerCombobox1->setEditText(QDir::toNativeSeparators(FRoot));
  };
  // Enter can set off both signals; the second call finds the same folder already shown and
  // changes nothing.
  connect(VirtualExplorerCombobox1->lineEdit(), &QLineEdit::returnPressed, this, go);
  connect(VirtualExplorerCombobox1, &QComboBox::activated, this, go);
  layout->addWidget(VirtualExplorerCombobox1);

  // The folder tree above the folder's items.
  auto* split = new QSplitter(Qt::Vertical, page);
  split->setObjectName(QStringLiteral("FolderSplitter"));
  split->setChildrenCollapsible(false);
  FolderTree = new QTreeView(split);
  FolderTree->setObjectName(QStringLiteral("FolderTree"));
  FolderTree->setModel(FFolderTreeModel);
  // Only the name column stays; size, type and date are for the details view.
  for (int c = 1; c < FFolderTreeModel->columnCount(); ++c) FolderTree->hideColumn(c);
  FolderTree->setHeaderHidden(true);
  FolderTree->setMinimumHeight(60);
  // The tree's folders are read in the background: the listed folder is shown once its
  // parents are there.
  connect(FFolderTreeModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    // With /data/art/sky shown, the loading of /data or /data/art counts, but not that of
    // /data/ar, because of the slash added before comparing. The root is tested by itself since
    // adding a slash to it would give a double one.
    if (FRoot == path || FRoot.startsWith(QDir(path).absolutePath() + u'/') || path == QLatin1String("/")) ShowRootInTree();
  });
  // Sorting the freshly read folders moves the rows; the listed folder stays in sight unless
  // the user is working in the tree.
  connect(FFolderTreeModel, &QAbstractItemModel::layoutChanged, this, [this] {
    if (!FolderTree->hasFocus()) ShowRootInTree();
  });
  // A click covers the mouse and activation the keyboard. When both come for one item,
  // SetRootFolder ignores the second.
  connect(FolderTree, &QTreeView::clicked, this,
          [this](const QModelIndex& i) { SetRootFolder(FFolderTreeModel->filePath(i)); });
  connect(FolderTree, &QTreeView::activated, this,
          [this](const QModelIndex& i) { SetRootFolder(FFolderTreeModel->filePath(i)); });

  // This first model has no root path yet, which is how RootChanged knows to use it instead of
  // making another.
  FFileModel = NewFileModel();
  FFolderModel = new imgbrowse::TPictureFolderModel(FFileModel, FThumbnails.get(), this);
  VirtualExplorerEasyListview1 = new QListView(split);
  VirtualExplorerEasyListview1->setObjectName(QStringLiteral("VirtualExplorerEasyListview1"));
  VirtualExplorerEasyListview1->setModel(FFolderModel);
  VirtualExplorerEasyListview1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  VirtualExplorerEasyListview1->setDragEnabled(true);
  VirtualExplorerEasyListview1->setDragDropMode(QAbstractItemView::DragOnly);
  VirtualExplorerEasyListview1->setDefaultDropAction(Qt::CopyAction);
  VirtualExplorerEasyListview1->setResizeMode(QListView::Adjust);
  VirtualExplorerEasyListview1->setUniformItemSizes(true);  // only the shown items are asked for
  VirtualExplorerEasyListview1->setItemDelegate(new imgbrowse::TThumbnailDelegate(VirtualExplorerEasyListview1));
  VirtualExplorerEasyListview1->setWordWrap(true);
  // The details style: one row per item with its size, type and date, on the same items and
  // the same selection.
  FDetails = new QTreeView(split);
  FDetails->setObjectName(QStringLiteral("VirtualExplorerDetails"));
  FDetails->setModel(FFolderModel);
  // Must follow setModel, which gives the view a selection model of its own. Sharing works only
  // while both views show the same model.
  FDetails->setSelectionModel(VirtualExplorerEasyListview1->selectionModel());
  FDetails->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FDetails->setRootIsDecorated(false);
  FDetails->setItemsExpandable(false);
  FDetails->setUniformRowHeights(true);
  FDetails->setDragEnabled(true);
  FDetails->setDragDropMode(QAbstractItemView::DragOnly);
  FDetails->setDefaultDropAction(Qt::CopyAction);
  // Stays hidden until SetViewStyle chooses style 3.
  FDetails->hide();
  for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{VirtualExplorerEasyListview1, FDetails}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QAbstractItemView::customContextMenuRequested, this, [this, view](const QPoint& at) {
      if (QMenu* menu = ContextMenu()) {
        menu->exec(view->viewport()->mapToGlobal(at));
        // Deleting is put off to the event loop, so that the handler of the chosen entry can
        // finish first. Without it menus would pile up as children of this widget.
        menu->deleteLater();
      }
    });
    connect(view, &QAbstractItemView::activated, this, &TfrmImageBrowser::OpenIndex);
  }
  // Hints with the picture's thumbnail while the pointer rests on a picture.
  VirtualExplorerEasyListview1->viewport()->installEventFilter(this);
  FHint = new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint);
  FHint->setObjectName(QStringLiteral("PictureHint"));
  FHint->setFrameShape(QFrame::Box);
  auto* hintLayout = new QVBoxLayout(FHint);
  hintLayout->setContentsMargins(4, 4, 4, 4);
  FHintPicture = new QLabel(FHint);
  FHintPicture->setObjectName(QStringLiteral("PictureHintImage"));
  FHintPicture->setAlignment(Qt::AlignCenter);
  FHintText = new QLabel(FHint);
  FHintText->setObjectName(QStringLiteral("PictureHintText"));
  // File names may contain characters that look like markup; as plain text they appear as they
  // are.
  FHintText->setTextFormat(Qt::PlainText);
  hintLayout->addWidget(FHintPicture);
  hintLayout->addWidget(FHintText);
  connect(FThumbnails.get(), &imgbrowse::TThumbnailLoader::ThumbnailReady, this, [this](const QString& path) {
    // ShowPictureHint places the window 20 pixels below the point it is given, so the same 20 are
    // taken off first: a hint at height 120 passes 100 and stays at 120.
    if (FHint->isVisible() && path == FHintPath) ShowPictureHint(path, FHint->pos() - QPoint(0, 20));
  });
  // Fixes the order tree, icon view, details view, on which the stretch factors by index below
  // depend.
  split->addWidget(FolderTree);
  split->addWidget(VirtualExplorerEasyListview1);
  split->addWidget(FDetails);
  // Of 400 extra pixels the tree gets 100 and the visible item view 300, since a hidden view takes
  // no share.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 3);
  split->setStretchFactor(2, 3);
  layout->addWidget(split, 1);
}

// Builds the web tab around the widget that FWeb supplies. FWeb must already be set, and the
// favorites menu needs the same three leading entries as the one on the folder tab.
void TfrmImageBrowser::BuildInternetTab(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  SpTBXToolbar1 = new QToolBar(page);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setIconSize(QSize(16, 16));
  for (const char* name : {"SpTBXItem1", "SpTBXItem2", "SpTBXItem4", "SpTBXItem3"})
    SpTBXToolbar1->addAction(actions::Find(FActions, QLatin1String(name)));
  mnuNetSettings = NewMenu("mnuNetSettings", 19, page);
  mnuNetSettings->addAction(actions::Find(FActions, QStringLiteral("SpTBXItem12")));
  mnuNetSettings->addAction(actions::Find(FActions, QStringLiteral("SpTBXItem13")));
  mnuNetSettings->addSeparator();
  // Kept in a member because its check mark is what decides later whether addresses are recorded.
  mnuKeepHistory = actions::Find(FActions, QStringLiteral("mnuKeepHistory"));
  mnuNetSettings->addAction(mnuKeepHistory);
  AddMenuButton(SpTBXToolbar1, mnuNetSettings);
  mnuNetFav = NewMenu("mnuNetFav", 13, page);
  mnuNetFav->addAction(actions::Find(FActions, QStringLiteral("SpTBXItem10")));
  mnuNetFav->addAction(actions::Find(FActions, QStringLiteral("SpTBXItem11")));
  mnuNetFav->addSeparator();
  AddMenuButton(SpTBXToolbar1, mnuNetFav);
  layout->addWidget(SpTBXToolbar1);

  SpTBXToolbar3 = new QToolBar(page);
  SpTBXToolbar3->setObjectName(QStringLiteral("SpTBXToolbar3"));
  // A toolbar lays its widgets in a row; this box lets the caption stand above the address line.
  auto* box = new QWidget(SpTBXToolbar3);
  auto* row = new QVBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  Label2 = new QLabel(box);
  Label2->setObjectName(QStringLiteral("Label2"));
  row->addWidget(Label2);
  SpTBXComboBox1 = new TmbTBXComboBox(box);
  SpTBXComboBox1->setObjectName(QStringLiteral("SpTBXComboBox1"));
  SpTBXComboBox1->setEditable(true);
  SpTBXComboBox1->setInsertPolicy(QComboBox::NoInsert);
  SpTBXComboBox1->setMinimumContentsLength(8);
  SpTBXComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  SpTBXComboBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->addWidget(SpTBXComboBox1);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  SpTBXToolbar3->addWidget(box);
  connect(SpTBXComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TfrmImageBrowser::SpTBXComboBox1Select);
  // The row number is dropped because the handler reads the text, whether it was typed or picked.
  // One Enter can raise both signals, which FSelecting sorts out there.
  connect(SpTBXComboBox1, &QComboBox::activated, this, [this](int) { SpTBXComboBox1Select(); });
  layout->addWidget(SpTBXToolbar3);

  QWidget* view = FWeb->Widget();
  view->setParent(page);
  layout->addWidget(view, 1);
  Label1 = new QLabel(page);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
}

// Sets the texts that depend on the language, at construction and again after each language
// change. The tabs are created without titles and get them here.
void TfrmImageBrowser::ApplyTexts() {
  PageControl1->setTabText(0, BrowserText(0));
  PageControl1->setTabText(1, BrowserText(1));
  for (QMenu* m : {mnuView, mnuFileFav, mnuNetSettings, mnuNetFav}) m->setTitle(BrowserText(m->property("TextId").toInt()));
  Label1->setText(BrowserText(24));
  Label2->setText(BrowserText(23));
  actions::TranslateActions(FActions);
}

// Watches the viewport rather than the view, because mouse and tool tip events of an item view go
// to its viewport.
bool TfrmImageBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == VirtualExplorerEasyListview1->viewport()) {
    switch (event->type()) {
      case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex i = VirtualExplorerEasyListview1->indexAt(help->pos());
        const QString path = i.isValid() ? FFileModel->filePath(FFolderModel->mapToSource(i)) : QString();
        if (imgbrowse::IsPictureFile(path))
          ShowPictureHint(path, help->globalPos());
        else
          HidePictureHint();
        // The event is consumed whether or not a hint is shown, so the view adds no tool tip of
        // its own. The other events are only observed and go on to the view.
        return true;
      }
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
      case QEvent::Hide:
        HidePictureHint();
        break;
      case QEvent::MouseMove:
        if (FHint->isVisible()) {
          const QModelIndex i = VirtualExplorerEasyListview1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
          // Moving within one picture keeps its hint; reaching another item or empty space hides
          // it until the pointer rests again.
          if (!i.isValid() || FFileModel->filePath(FFolderModel->mapToSource(i)) != FHintPath) HidePictureHint();
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Fills and places the hint. It may run twice for one picture: first with the text alone, then
// again from the ThumbnailReady connection when the image is there.
void TfrmImageBrowser::ShowPictureHint(const QString& path, const QPoint& global) {
  // Stored before the thumbnail is requested, because the connection compares the arriving path
  // with it.
  FHintPath = path;
  const QImage thumb = FThumbnails->Thumbnail(path);
  if (thumb.isNull()) {
    FHintPicture->clear();
    // An empty picture label would still take up space above the text.
    FHintPicture->hide();
  } else {
    FHintPicture->setPixmap(QPixmap::fromImage(thumb));
    FHintPicture->show();
  }
  const QFileInfo info(path);
  QString text = info.fileName() + u'\n' + QLocale().formattedDataSize(info.size());
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    // The first 64 KB are enough to look for the declared size, so a large picture is not decoded
    // just for its hint. When no size is found there the third line is left out.
    const QSize size = imaging::DeclaredSize(file.read(64 * 1024));
    if (size.isValid()) text += QStringLiteral("\n%1 x %2").arg(size.width()).arg(size.height());
  }
  FHintText->setText(text);
  FHint->adjustSize();
  // The hint needs its final size first, since fitting it to the screen depends on width and
  // height.
  FHint->move(FitToScreen(QRect(global + QPoint(0, 20), FHint->size())).topLeft());
  FHint->show();
}

void TfrmImageBrowser::HidePictureHint() {
  // With the path cleared, a thumbnail that arrives late no longer matches and cannot bring the
  // hint back.
  FHintPath.clear();
  if (FHint) FHint->hide();
}

void TfrmImageBrowser::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QWidget::changeEvent(event);
}

QString TfrmImageBrowser::ListFile(const char* name) const {
  // The name is joined on directly, which relies on the folder ending in a slash.
  return GetUserDataFolder() + QLatin1String(name);
}

// The web tab is index 1 because the constructor adds it second.
bool TfrmImageBrowser::NetTab() const { return PageControl1->currentIndex() == 1; }

// Replaces the favorites in a menu with the entries of the list. It has to run after every change
// to the list, because each entry finds its favorite by position.
void TfrmImageBrowser::FillFavoritesMenu(const QStringList& list, QMenu* menu) {
  const QList<QAction*> items = menu->actions();
  // The first three entries are the add and manage actions and the separator. The loop runs over a
  // copy of the action list, so removing entries does not shift what is still to come.
  for (qsizetype i = 3; i < items.size(); ++i) {
    menu->removeAction(items[i]);
    delete items[i];
  }
  for (qsizetype i = 0; i < list.size(); ++i) {
    QAction* a = menu->addAction(list[i]);
    a->setProperty("Tag", int(i));
    connect(a, &QAction::triggered, this, [this, a] { FavoriteClick(a); });
  }
}

// ---- folder view ---------------------------------------------------------------------------

bool TfrmImageBrowser::SetRootFolder(const QString& path) {
  const QFileInfo info(path);
  // A refused path changes nothing and returns false, which lets callers try another folder or
  // restore the address box.
  if (path.isEmpty() || info.isRelative() || !info.isDir() || !info.isReadable()) return false;
  // Cleaning turns /data/art/../art/ into /data/art, so that one folder spelled two ways compares
  // equal below.
  const QString clean = QDir::cleanPath(info.absoluteFilePath());
  // Opening the folder already shown succeeds without a new step in the Back list.
  if (clean == FRoot) return true;
  // At the very first folder there is nothing to go back to.
  if (!FRoot.isEmpty()) {
    FBack << FRoot;
    // The 101st step pushes out the oldest.
    if (FBack.size() > 100) FBack.removeFirst();
    // A new folder starts a new path, so the steps ahead no longer apply. Back and Forward bypass
    // this method for that reason.
    FForward.clear();
  }
  FRoot = clean;
  RootChanged(true);
  return true;
}

// Brings everything visible in line with FRoot. Callers set FRoot, FBack and FForward beforehand,
// because the buttons are enabled from them at the end.
void TfrmImageBrowser::RootChanged(bool /*record*/) {
  HidePictureHint();
  // Thumbnails of the folder left behind are no longer wanted.
  FThumbnails->CancelPending();
  FFolderModel->Forget();
  // Done while the old model is still in place, so no selected item outlives the files it refers
  // to.
  VirtualExplorerEasyListview1->clearSelection();
  // A file model of its own for each folder shown: a model watches every folder it ever read,
  // so the folders left behind would go on being watched and read again at each change.
  if (!FFileModel->rootPath().isEmpty()) {
    // The first call finds a model without a root path and uses it as it is. Later the new model
    // is made and handed to the proxy before the old one is deleted; the other way round the proxy
    // would hold a dead source.
    QFileSystemModel* files = NewFileModel();
    FFolderModel->SetFiles(files);
    delete FFileModel;
    FFileModel = files;
  }
  FFileModel->setRootPath(FRoot);
  // Changing the source resets the views and loses their root, so it is set again each time, after
  // the model has been given its path.
  VirtualExplorerEasyListview1->setRootIndex(FFolderModel->mapFromSource(FFileModel->index(FRoot)));
  // Both views share the proxy, so the same index is valid in either.
  FDetails->setRootIndex(VirtualExplorerEasyListview1->rootIndex());
  settings::Set<settings::LastFolder>(GetSettings(), FRoot);
  ShowRootInTree();
  const QString shown = QDir::toNativeSeparators(FRoot);
  // A folder visited before keeps its place in the drop-down list instead of being added twice.
  const int at = VirtualExplorerCombobox1->findText(shown);
  if (at < 0) VirtualExplorerCombobox1->insertItem(0, shown);
  // Set explicitly, since inserting an entry does not reliably show it in the edit line.
  VirtualExplorerCombobox1->setEditText(shown);
  // The file system root has no file name, so its path serves as the hint.
  VirtualExplorerCombobox1->setToolTip(PlainToolTip(QFileInfo(FRoot).fileName().isEmpty() ? shown : QFileInfo(FRoot).fileName()));
  // Derived from the lists after the move, so the buttons match what is left in each direction.
  actions::Find(FActions, QStringLiteral("SpTBXItem5"))->setEnabled(!FBack.isEmpty());
  actions::Find(FActions, QStringLiteral("SpTBXItem6"))->setEnabled(!FForward.isEmpty());
  actions::Find(FActions, QStringLiteral("SpTBXItem7"))->setEnabled(!QDir(FRoot).isRoot());
}

void TfrmImageBrowser::ShowRootInTree() {
  const QModelIndex inTree = FFolderTreeModel->index(FRoot);
  // The tree is filled in the background; if the folder is not there yet, the directoryLoaded
  // connection calls this again.
  if (!inTree.isValid()) return;
  // Setting the current item raises neither clicked nor activated, so this does not lead back into
  // SetRootFolder.
  FolderTree->setCurrentIndex(inTree);
  FolderTree->scrollTo(inTree, QAbstractItemView::PositionAtCenter);
}

QString TfrmImageBrowser::RootFolder() const { return FRoot; }

// Makes a model for one shown folder. It is a child of this widget, but RootChanged deletes it
// earlier, when the next folder is opened.
QFileSystemModel* TfrmImageBrowser::NewFileModel() {
  auto* files = new QFileSystemModel(this);
  files->setIconProvider(FTypeIcons.get());
  files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  // Read-only, so browsing can neither rename files nor accept drops into the folder.
  files->setReadOnly(true);
  return files;
}

void TfrmImageBrowser::SpTBXItem5Click() {
  while (!FBack.isEmpty()) {
    const QString to = FBack.takeLast();
    // Folders that have gone since are dropped on the way: with A and B behind C and B deleted,
    // Back leads to A, and Forward then leads to C.
    if (!QFileInfo(to).isDir()) continue;
    FForward << FRoot;
    FRoot = to;
    RootChanged(false);
    return;
  }
  // Nothing usable was left, but the loop may have emptied the list, so the buttons need
  // refreshing.
  RootChanged(false);
}

// The mirror image of SpTBXItem5Click: the folder left goes onto the Back list, and folders that
// no longer exist are skipped.
void TfrmImageBrowser::SpTBXItem6Click() {
  while (!FForward.isEmpty()) {
    const QString to = FForward.takeLast();
    if (!QFileInfo(to).isDir()) continue;
    FBack << FRoot;
    FRoot = to;
    RootChanged(false);
    return;
  }
  RootChanged(false);
}

void TfrmImageBrowser::SpTBXItem7Click() {
  QDir dir(FRoot);
  // Going up is an ordinary navigation and can be undone with Back. At the file system root cdUp
  // fails and nothing happens.
  if (dir.cdUp()) SetRootFolder(dir.absolutePath());
}

void TfrmImageBrowser::OpenIndex(const QModelIndex& index) {
  // The views deliver proxy indexes, which the file model cannot use directly. Activating a file
  // does nothing; only folders are opened.
  const QModelIndex source = FFolderModel->mapToSource(index);
  if (FFileModel->isDir(source)) SetRootFolder(FFileModel->filePath(source));
}

void TfrmImageBrowser::SetViewStyle(int style) {
  // Going through the menu tag and back means FViewStyle holds what the tag mapping gives, not the
  // raw number read from the settings.
  FViewStyle = imgbrowse::StyleOfViewTag(imgbrowse::ViewTagOfStyle(style));
  QListView* v = VirtualExplorerEasyListview1;
  const int edge = FThumbnails->Edge();
  switch (FViewStyle) {
    case 4:
      v->setViewMode(QListView::IconMode);
      v->setIconSize(QSize(edge, edge));
      // Room for the thumbnail and two lines of text: with an edge of 96 and a line height of 16
      // the cell is 112 by 140.
      v->setGridSize(QSize(edge + 16, edge + 2 * v->fontMetrics().height() + 12));
      break;
    case 0:
      v->setViewMode(QListView::IconMode);
      v->setIconSize(QSize(32, 32));
      // The same two lines under a 32 pixel icon: with a line height of 16 the cell is 80 by 72.
      v->setGridSize(QSize(80, 32 + 2 * v->fontMetrics().height() + 8));
      break;
    default:  // list, details
      v->setViewMode(QListView::ListMode);
      v->setIconSize(QSize(16, 16));
      // An invalid size switches the grid off, which also makes the delegate use its standard size
      // hint.
      v->setGridSize(QSize());
      break;
  }
  // Icon mode by itself lets items be moved about; here they stay where the layout puts them.
  v->setMovement(QListView::Static);
  // A change of mode or movement switches dragging off; pictures are always dragged out as files.
  v->setDragEnabled(true);
  v->setDragDropMode(QAbstractItemView::DragOnly);
  // The list style runs down and wraps into columns; the icon styles run across and wrap into
  // rows.
  v->setFlow(FViewStyle == 2 || FViewStyle == 3 ? QListView::TopToBottom : QListView::LeftToRight);
  v->setWrapping(FViewStyle != 3);
  FFolderModel->SetThumbnails(FViewStyle == 4);
  // The details view and the icon view take turns: style 3 shows the first, all others the second.
  FDetails->setVisible(FViewStyle == 3);
  v->setVisible(FViewStyle != 3);
  const int tag = imgbrowse::ViewTagOfStyle(FViewStyle);
  // The menu is matched here because the constructor also sets a style, without any click on an
  // entry.
  for (QAction* a : FViewGroup->actions()) a->setChecked(a->property("Tag").toInt() == tag);
  settings::Set<settings::FileView>(GetSettings(), FViewStyle);
}

void TfrmImageBrowser::mnuListClick(QAction* sender) {
  SetViewStyle(imgbrowse::StyleOfViewTag(sender->property("Tag").toInt()));
}

QStringList TfrmImageBrowser::SelectedPaths() const {
  // The details view shares this selection model, so the result holds for whichever view is
  // visible.
  QModelIndexList rows = VirtualExplorerEasyListview1->selectionModel()->selectedIndexes();
  // A selection comes in the order it was made; sorting by row returns the files in the order they
  // are listed.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList paths;
  // A row selected in the details view has one index per column, and counting only column 0 yields
  // each file once.
  for (const QModelIndex& i : rows)
    if (i.column() == 0) paths << FFileModel->filePath(FFolderModel->mapToSource(i));
  return paths;
}

// Returns null unless at least one selected item is a picture, so folders or designs alone bring
// up no menu. The caller deletes the menu after showing it.
QMenu* TfrmImageBrowser::ContextMenu() {
  const QStringList paths = SelectedPaths();
  if (std::none_of(paths.begin(), paths.end(), [](const QString& p) { return imgbrowse::IsPictureFile(p); }))
    return nullptr;
  auto* menu = new QMenu(this);
  QAction* add = menu->addAction(BrowserText(25));
  add->setObjectName(QStringLiteral("mnuAddSelected"));
  connect(add, &QAction::triggered, this, [this] { AddSelectedClick(); });
  menu->addSeparator();
  return menu;
}

// Counts the pictures that were really inserted: of five selected items with one folder and one
// picture refused by OnInsertPicture, the result is 3. Without a handler it is 0.
int TfrmImageBrowser::AddSelectedClick() {
  int added = 0;
  for (const QString& path : SelectedPaths())
    if (imgbrowse::IsPictureFile(path) && OnInsertPicture && OnInsertPicture(path)) ++added;
  return added;
}

// ---- favourites ------------------------------------------------------------------------------

void TfrmImageBrowser::SpTBXItem8Click() {
  // Both tabs' add actions end here, and the open tab decides whether the address or the folder is
  // added.
  if (NetTab()) {
    if (imgbrowse::AddFavorite(FNetFavorites, SpTBXComboBox1->currentText())) {
      // Saving and refilling happen only when AddFavorite reports a change; the menu must follow
      // the list because its entries store positions.
      imgbrowse::SaveList(ListFile(imgbrowse::kNetFavoritesFile), FNetFavorites);
      FillFavoritesMenu(FNetFavorites, mnuNetFav);
    }
  } else if (imgbrowse::AddFavorite(FFolderFavorites, FRoot)) {
    imgbrowse::SaveList(ListFile(imgbrowse::kFolderFavoritesFile), FFolderFavorites);
    FillFavoritesMenu(FFolderFavorites, mnuFileFav);
  }
}

void TfrmImageBrowser::SpTBXItem9Click() {
  if (!OnManageFavorites) return;
  const bool net = NetTab();
  QStringList& list = net ? FNetFavorites : FFolderFavorites;
  // The dialog works on a copy, so refusing it leaves the favorites as they were.
  QStringList edited = list;
  if (!OnManageFavorites(edited)) return;
  list.clear();
  // Entries go back in one at a time through AddFavorite, so an edited list obeys the same rules
  // as one built with the add action.
  for (const QString& e : edited) imgbrowse::AddFavorite(list, e);
  imgbrowse::SaveList(ListFile(net ? imgbrowse::kNetFavoritesFile : imgbrowse::kFolderFavoritesFile), list);
  FillFavoritesMenu(list, net ? mnuNetFav : mnuFileFav);
}

void TfrmImageBrowser::FavoriteClick(QAction* sender) {
  // The tag is a position in the list of the open tab and is checked against that list's length
  // before use. A favorite folder that no longer exists leaves the current one shown.
  const int tag = sender->property("Tag").toInt();
  if (NetTab()) {
    if (tag >= 0 && tag < FNetFavorites.size()) FWeb->Navigate(imgbrowse::AddressUrl(FNetFavorites[tag]), true);
  } else if (tag >= 0 && tag < FFolderFavorites.size()) {
    SetRootFolder(FFolderFavorites[tag]);
  }
}

void TfrmImageBrowser::PageControl1Change(int index) { settings::Set<settings::LastTab>(GetSettings(), index); }

// ---- web tab ---------------------------------------------------------------------------------

void TfrmImageBrowser::SpTBXItem1Click() { FWeb->Back(); }
void TfrmImageBrowser::SpTBXItem2Click() { FWeb->Forward(); }
void TfrmImageBrowser::SpTBXItem3Click() { FWeb->Refresh(); }
void TfrmImageBrowser::SpTBXItem4Click() { FWeb->Navigate(QUrl::fromUserInput(settings::Get<settings::NetHome>(GetSettings())), true); }

// The text in the address line becomes the home page as it stands, even if it was typed but never
// opened.
void TfrmImageBrowser::SpTBXItem12Click() { settings::Set<settings::NetHome>(GetSettings(), SpTBXComboBox1->currentText()); }

void TfrmImageBrowser::SpTBXItem13Click() {
  settings::Set<settings::NetHome>(GetSettings(), QStringLiteral("about:blank"));
  // Going home at once shows the blank page instead of waiting for the next click.
  SpTBXItem4Click();
}

// Switching the history on only begins recording; switching it off also erases what was kept.
void TfrmImageBrowser::mnuKeepHistoryClick() {
  const bool on = mnuKeepHistory->isChecked();
  settings::Set<settings::KeepHistory>(GetSettings(), on);
  if (on) return;
  FNetHistory.clear();
  // Clearing the box empties its edit line too, so the address shown is saved and put back.
  const QString text = SpTBXComboBox1->currentText();
  SpTBXComboBox1->clear();
  SpTBXComboBox1->setEditText(text);
  // Writing the now empty list removes the old addresses from the file as well.
  imgbrowse::SaveList(ListFile(imgbrowse::kNetHistoryFile), FNetHistory);
}

void TfrmImageBrowser::SpTBXComboBox1Select() {
  const QString text = SpTBXComboBox1->currentText().trimmed();
  if (text.isEmpty()) return;
  // Enter reaches this both as the box's Enter and as its choice of the history entry that the
  // first call made: one address opens once.
  if (text == FSelecting) return;
  FSelecting = text;
  // The mark is lifted when control returns to the event loop, so both signals of one Enter count
  // once, while a later Enter can open the same address again.
  QTimer::singleShot(0, this, [this] { FSelecting.clear(); });
  // Text that does not look like an address becomes a search, whose address is built from the
  // stored home page and the text.
  if (imgbrowse::LooksLikeAddress(text))
    FWeb->Navigate(imgbrowse::AddressUrl(text), true);
  else
    FWeb->Navigate(imgbrowse::SearchUrl(settings::Get<settings::NetHome>(GetSettings()), text), true);
  if (!mnuKeepHistory->isChecked()) return;
  // The typed text is recorded, not the address made from it, so choosing it again repeats the
  // same decision between address and search.
  imgbrowse::AddToHistory(FNetHistory, text);
  // Read again rather than taken from text, because the navigation above may already have put
  // another address in the box. Refilling would overwrite it.
  const QString shown = SpTBXComboBox1->currentText();
  SpTBXComboBox1->clear();
  SpTBXComboBox1->addItems(FNetHistory);
  SpTBXComboBox1->setEditText(shown);
  imgbrowse::SaveList(ListFile(imgbrowse::kNetHistoryFile), FNetHistory);
}

// Keeps the address line in step with the page actually reached, for example after a link or a
// redirect. It adds nothing to the history, and toDisplayString leaves out a password contained in
// the address.
void TfrmImageBrowser::WebBrowser1NavigateComplete(const QUrl& url) {
  SpTBXComboBox1->setEditText(url.toDisplayString());
}
