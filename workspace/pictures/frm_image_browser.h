#pragma once
// The image browser docked in the main window. "Local disk" shows a folder as thumbnails,
// listing its sub-folders, pictures and designs, with a folder tree, folder history, a folder
// box and favourite folders; "&Add selected" in the list's context menu inserts the selected pictures
// into the active design, and pictures can be dragged onto a design. "Internet" holds a web
// view with a home page, an address-or-search box with a history, and favourite addresses.
// Favourites and history are text files in the per-user folder.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "workspace/pictures/web_view.h"

class QAction;
class QActionGroup;
class QFileSystemModel;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QModelIndex;
class QTabWidget;
class QToolBar;
class QTreeView;
class TmbTBXComboBox;
namespace imgbrowse {
class TFileTypeIcons;
class TPictureFolderModel;
class TThumbnailLoader;
}  // namespace imgbrowse

class TfrmImageBrowser : public QWidget {
  Q_OBJECT
 public:
  // web: the web tab's view (nullptr: addresses open in the desktop's browser).
  explicit TfrmImageBrowser(QWidget* parent = nullptr, std::unique_ptr<TWebView> web = nullptr);
  ~TfrmImageBrowser() override;

  // ---- what the main window provides ----
  // Inserts one picture file into the current part of the active design (one undo step);
  // false when there is no design or the picture could not be read.
  std::function<bool(const QString& fileName)> OnInsertPicture;
  // Edits a favourites list (the manager); true when the user accepted the changes.
  std::function<bool(QStringList& list)> OnManageFavorites;

  // ---- folder view ----
  // Makes path the listed folder; false (nothing changed) when it is not a readable folder.
  bool SetRootFolder(const QString& path);
  QString RootFolder() const;
  // The full paths of the selected items, in list order.
  QStringList SelectedPaths() const;
  // The list's style: 0 icons, 2 list, 3 details, 4 thumbnails.
  int ViewStyle() const { return FViewStyle; }
  void SetViewStyle(int style);
  imgbrowse::TThumbnailLoader& Thumbnails() { return *FThumbnails; }

  // ---- handlers ----
  void SpTBXItem5Click();  // back
  void SpTBXItem6Click();  // forward
  void SpTBXItem7Click();  // up
  void mnuListClick(QAction* sender);
  void SpTBXItem8Click();  // add to favourites (both tabs)
  void SpTBXItem9Click();  // manage favourites (both tabs)
  void FavoriteClick(QAction* sender);
  void PageControl1Change(int index);
  // The list's context menu: "&Add selected" at the top when a picture is selected; nullptr
  // when there is nothing to offer.
  QMenu* ContextMenu();
  // Inserts every selected picture into the active design; the number inserted.
  int AddSelectedClick();

  void SpTBXItem1Click();  // web back
  void SpTBXItem2Click();  // web forward
  void SpTBXItem3Click();  // refresh
  void SpTBXItem4Click();  // home
  void SpTBXItem12Click();  // this page as home
  void SpTBXItem13Click();  // blank home
  void mnuKeepHistoryClick();
  void SpTBXComboBox1Select();
  void WebBrowser1NavigateComplete(const QUrl& url);

  const QStringList& FolderFavorites() const { return FFolderFavorites; }
  const QStringList& NetFavorites() const { return FNetFavorites; }
  const QStringList& NetHistory() const { return FNetHistory; }

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLocalTab(QWidget* page);
  void BuildInternetTab(QWidget* page);
  void ApplyTexts();
  void FillFavoritesMenu(const QStringList& list, QMenu* menu);
  void RootChanged(bool record);
  void OpenIndex(const QModelIndex& index);
  void ShowRootInTree();
  QFileSystemModel* NewFileModel();
  // The hint of a picture under the pointer: its thumbnail, name, size and dimensions.
  void ShowPictureHint(const QString& path, const QPoint& global);
  void HidePictureHint();
  bool NetTab() const;
  QString ListFile(const char* name) const;

  QTabWidget* PageControl1 = nullptr;
  QToolBar* SpTBXToolbar2 = nullptr;
  QToolBar* SpTBXToolbar1 = nullptr;
  QToolBar* SpTBXToolbar3 = nullptr;
  QMenu* mnuView = nullptr;
  QMenu* mnuFileFav = nullptr;
  QMenu* mnuNetSettings = nullptr;
  QMenu* mnuNetFav = nullptr;
  QActionGroup* FViewGroup = nullptr;
  QAction* mnuKeepHistory = nullptr;
  TmbTBXComboBox* VirtualExplorerCombobox1 = nullptr;
  QTreeView* FolderTree = nullptr;
  QListView* VirtualExplorerEasyListview1 = nullptr;
  QTreeView* FDetails = nullptr;
  TmbTBXComboBox* SpTBXComboBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QList<QAction*> FActions;
  QFrame* FHint = nullptr;
  QLabel* FHintPicture = nullptr;
  QLabel* FHintText = nullptr;
  QString FHintPath;
  QString FSelecting;  // the address box's text while its Enter is handled

  // The file models' icons and type names (the models, destroyed after it, ask it nothing then).
  std::unique_ptr<imgbrowse::TFileTypeIcons> FTypeIcons;
  QFileSystemModel* FFileModel = nullptr;
  QFileSystemModel* FFolderTreeModel = nullptr;
  imgbrowse::TPictureFolderModel* FFolderModel = nullptr;
  std::unique_ptr<imgbrowse::TThumbnailLoader> FThumbnails;
  std::unique_ptr<TWebView> FWeb;
  QString FRoot;
  QStringList FBack, FForward;
  int FViewStyle = 4;

  QStringList FFolderFavorites;
  QStringList FNetFavorites;
  QStringList FNetHistory;
};
