// The image browser: which files count as pictures, the favourites and history files, the
// address box's search and history, thumbnails of every picture format made off the
// user-interface thread and dropped when the folder changes, and "Add selected".
#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QItemSelectionModel>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>
#include <QMenu>
#include <QMimeData>
#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QToolBar>
#include <QLabel>
#include <QFrame>
#include <QDateTime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>

#include "core/settings/registry_center.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/row_picture_writer.h"
#include "platform/shell/folders.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "workspace/pictures/frm_image_browser.h"
#include "workspace/pictures/frm_manage_favorites.h"
#include "workspace/pictures/image_browser_rules.h"
#include "workspace/pictures/thumbnail_loader.h"

namespace {

using namespace imgbrowse;

// A web view that records where it was sent.
class RecordingWebView : public TWebView {
 public:
  QWidget* Widget() override { return &widget; }
  // Completes within the call: OnNavigateComplete runs before Navigate returns, so a test can look
  // at the form's address box at once without running events.
  void Navigate(const QUrl& url, bool interactive) override {
    visits.push_back({url, interactive});
    current = url;
    if (OnNavigateComplete) OnNavigateComplete(url);
  }
  bool Back() override { return false; }
  bool Forward() override { return false; }
  void Refresh() override {}
  QUrl CurrentUrl() const override { return current; }
  // One call of Navigate. interactive is passed on as the form gave it: false for the home page
  // shown at start, true for something the user typed.
  struct Visit {
    QUrl url;
    bool interactive;
  };
  // Entry 0 is the home page that the form opens while it is built; what a test types starts at
  // entry 1.
  std::vector<Visit> visits;
  QUrl current;
  QWidget widget;
};

// A file that cannot be opened gives empty bytes, so a missing file and an emptied one look the
// same to the tests.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held before. A failed open is recorded as a test failure but returns only
// from this helper, not from the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A picture of w x h with a diagonal ramp, saved by the imaging layer in the class's format.
template <class Graphic>
void SavePicture(const QString& path, int w, int h) {
  Graphic g;
  g.NewImage(w, h);
  // Three bytes per pixel: the first grows with x, the second with y, the third stays at 128. At a
  // width of 300, x = 150 gives 150 * 255 / 300 = 127.
  for (int y = 0; y < h; ++y) {
    uint8_t* row = g.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = uint8_t(x * 255 / w);
      row[3 * x + 1] = uint8_t(y * 255 / h);
      row[3 * x + 2] = 128;
    }
  }
  g.SaveToFile(path);
}

// An icon holding one PNG picture.
void SaveIcon(const QString& path) {
  imaging::TPngGraphic png;
  png.NewImage(32, 32);
  png.Fill(0x3366CC);
  const QByteArray image = png.SaveToBytes();
  // The icon file's header: reserved 0, type 1 for an icon, one picture, each as two bytes. The
  // length is given explicitly because the literal contains zero bytes, at which a plain C string
  // would end.
  QByteArray ico("\0\0\1\0\1\0", 6);
  // First half of the directory entry: 32 x 32 (0x20), no palette, one plane, 24 bits (0x18). The
  // PNG made above has to keep this size.
  ico += QByteArray("\x20\x20\0\0\1\0\x18\0", 8);
  // The picture starts behind the 6 bytes of header and the 16 of the single entry, which makes
  // 22.
  const uint32_t size = uint32_t(image.size()), offset = 22;
  // Both numbers go out lowest byte first, whatever the machine's own order: 22 becomes 16 00 00
  // 00.
  for (uint32_t v : {size, offset})
    for (int i = 0; i < 4; ++i) ico += char((v >> (8 * i)) & 0xFF);
  WriteBytes(path, ico + image);
}

// Runs events until done() or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  // done is asked before any event runs, so a condition that already holds returns at once. It is
  // asked again in every round, and several callers use that to request a thumbnail until it is
  // there.
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    // Results of the worker threads reach the test through the event loop, so waiting without
    // running events would never see them. The short sleep leaves the processor to those threads.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// ---- rules without widgets ---------------------------------------------------------------

TEST(ImageBrowserRules, PicturesAreKnownByTheirWholeExtension) {
  // picture is the narrower answer: design.qmx is listed in the browser yet is no picture. Pieces
  // of an extension (part.pn), a dot in the folder's name only, a name that is nothing but .png,
  // and an earlier extension (x.jpg.txt) must all be refused.
  struct Case {
    const char* name;
    bool picture, listed;
  } cases[] = {
      {"photo.JPG", true, true},     {"photo.jpeg", true, true},   {"scan.pcx", true, true},
      {"scan.PCC", true, true},      {"logo.tiff", true, true},    {"clip.emf", true, true},
      {"anim.gif", true, true},      {"design.qmx", false, true},  {"notes.txt", false, false},
      {"README", false, false},      {"archive.pxc", false, false}, {"part.j", false, false},
      {"part.pn", false, false},     {"part.if", false, false},    {"x.jpg.txt", false, false},
      {"folder.d/README", false, false}, {".png", false, false},   {"trailing.", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPictureFile(QString::fromUtf8(c.name)), c.picture) << c.name;
    EXPECT_EQ(IsListedFile(QString::fromUtf8(c.name)), c.listed) << c.name;
  }
}

TEST(ImageBrowserRules, ListFilesAreUtf8LinesReadWithCaps) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("FolderFavorites.txt"));
  EXPECT_TRUE(LoadList(file).isEmpty());  // missing: empty

  const QStringList written = {QStringLiteral("/home/ana/Slike/Čačak"), QStringLiteral("https://example.org/a b")};
  ASSERT_TRUE(SaveList(file, written));
  // Every entry ends in CR LF, the last one too. The literal is broken after each \x escape
  // because the a that follows is a hexadecimal digit and would be read as part of it.
  EXPECT_EQ(ReadAll(file), QByteArray("/home/ana/Slike/\xC4\x8C""a\xC4\x8D""ak\r\nhttps://example.org/a b\r\n"));
  EXPECT_EQ(LoadList(file), written);

  // Blank lines, control characters, over-long lines and repeats are dropped; LF alone works.
  QByteArray messy = "one\n\n  \r\ntwo\r\nbad\x07line\r\none\n" + QByteArray(kMaxEntryChars + 1, 'x') + "\nthree";
  // Eight lines go in. The two blank ones, the one with the bell character and the one a character
  // too long fall out, and the second "one" is a repeat, which leaves one, two, three.
  WriteBytes(file, messy);
  EXPECT_EQ(LoadList(file), (QStringList{"one", "two", "three"}));
  // The second argument switches off only the dropping of repeats; the other lines are refused as
  // before.
  EXPECT_EQ(LoadList(file, false), (QStringList{"one", "two", "one", "three"}));  // favourites may repeat

  // No more than the cap is taken.
  QByteArray many;
  for (int i = 0; i < kMaxListEntries + 50; ++i) many += "entry" + QByteArray::number(i) + "\r\n";
  WriteBytes(file, many);
  // The file holds 50 entries more than are taken. Reading keeps the first ones, and as they are
  // numbered from 0 the last one kept is the cap less one.
  const QStringList capped = LoadList(file);
  ASSERT_EQ(capped.size(), kMaxListEntries);
  EXPECT_EQ(capped.last(), QStringLiteral("entry%1").arg(kMaxListEntries - 1));

  // A file above the size cap is not read at all.
  WriteBytes(file, QByteArray(kMaxListFileBytes + 1, 'a'));
  EXPECT_TRUE(LoadList(file).isEmpty());
}

TEST(ImageBrowserRules, HistoryKeepsOneEntryPerTextNewestFirst) {
  // Entries are compared without regard to case and the newest spelling wins: after cats and dogs
  // the list is dogs, cats; CATS then replaces cats and moves to the front.
  QStringList history;
  AddToHistory(history, QStringLiteral("cats"));
  AddToHistory(history, QStringLiteral("dogs"));
  AddToHistory(history, QStringLiteral("CATS"));
  EXPECT_EQ(history, (QStringList{"CATS", "dogs"}));
  // Text of blanks only is not remembered.
  AddToHistory(history, QStringLiteral("   "));
  EXPECT_EQ(history.size(), 2);
  // Ten more than the list can hold: the oldest entries, dogs and CATS among them, drop off the
  // end, and the number added last, the cap plus 9, stands first.
  for (int i = 0; i < kMaxListEntries + 10; ++i) AddToHistory(history, QString::number(i));
  EXPECT_EQ(history.size(), kMaxListEntries);
  EXPECT_EQ(history.first(), QString::number(kMaxListEntries + 9));

  QStringList favorites;
  EXPECT_TRUE(AddFavorite(favorites, QStringLiteral("/pics")));
  EXPECT_TRUE(AddFavorite(favorites, QStringLiteral("/pics")));  // favourites may repeat
  EXPECT_FALSE(AddFavorite(favorites, QString()));
  EXPECT_EQ(favorites, (QStringList{"/pics", "/pics"}));
}

TEST(ImageBrowserRules, TypedWordsAreSearchedPercentEncoded) {
  // The home page lends its scheme, host and port; its own path and query are replaced by
  // /images?q=. A home without a host, about:blank or none, falls back to the default search site.
  // Characters with a meaning in a query are encoded, since a bare & would start a new parameter
  // and a # the fragment.
  struct Case {
    const char* home;
    const char* words;
    const char* url;
  } cases[] = {
      {"https://www.bing.com/images", "red car", "https://www.bing.com/images?q=red%20car"},
      {"https://pics.example.org:8443/start?x=1", "a&b+c#d", "https://pics.example.org:8443/images?q=a%26b%2Bc%23d"},
      {"about:blank", "sunset", "https://www.bing.com/images?q=sunset"},
      {"", "\xC5\xA1uma", "https://www.bing.com/images?q=%C5%A1uma"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchUrl(QString::fromUtf8(c.home), QString::fromUtf8(c.words)).toString(QUrl::FullyEncoded),
              QString::fromUtf8(c.url))
        << c.words;
  EXPECT_TRUE(LooksLikeAddress(QStringLiteral("example.com")));
  EXPECT_TRUE(LooksLikeAddress(QStringLiteral("file:///tmp")));
  EXPECT_FALSE(LooksLikeAddress(QStringLiteral("blue sky")));
  EXPECT_EQ(AddressUrl(QStringLiteral("example.com")).toString(), QStringLiteral("http://example.com"));
}

TEST(ImageBrowserRules, ViewTagsAndStylesMapBothWays) {
  // The menu's tags and the stored styles differ in the first two pairs: tag 1 is style 2 and tag
  // 2 is style 0. Styles 2, 0, 3 and 4 are list, icons, details and thumbnails, as the tests of
  // the frame show.
  const int tags[] = {1, 2, 3, 4}, styles[] = {2, 0, 3, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(StyleOfViewTag(tags[i]), styles[i]);
    EXPECT_EQ(ViewTagOfStyle(styles[i]), tags[i]);
  }
}

// ---- thumbnails ----------------------------------------------------------------------------

// One small file per picture format the imaging layer writes, and a few that are not pictures.
QStringList MakeEveryFormat(const QString& folder) {
  // The sizes are mixed on purpose of the edge rule: wide, tall, square, and some near or below
  // 100 pixels. c.JPEG has its extension in capitals.
  const auto at = [&](const char* name) { return QDir(folder).filePath(QLatin1String(name)); };
  SavePicture<imaging::TBitmapGraphic>(at("a.bmp"), 300, 200);
  SavePicture<imaging::TJpegGraphic>(at("b.jpg"), 640, 480);
  SavePicture<imaging::TJpegGraphic>(at("c.JPEG"), 200, 400);
  SavePicture<imaging::TPngGraphic>(at("d.png"), 150, 100);
  SavePicture<imaging::TPcxGraphic>(at("e.pcx"), 120, 90);
  SavePicture<imaging::TTgaGraphic>(at("f.tga"), 100, 100);
  SavePicture<imaging::TTiffGraphic>(at("g.tif"), 200, 100);
  SavePicture<imaging::TMetaFileGraphic>(at("h.emf"), 80, 60);
  SaveIcon(at("i.ico"));
  WriteBytes(at("j.gif"), QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
  return {"a.bmp", "b.jpg", "c.JPEG", "d.png", "e.pcx", "f.tga", "g.tif", "h.emf", "i.ico", "j.gif"};
}

TEST(ImageBrowserThumbnails, EveryPictureFormatGivesAThumbnailWithinTheEdge) {
  QTemporaryDir dir;
  const QStringList names = MakeEveryFormat(dir.path());
  for (const QString& name : names) {
    QString error;
    const QImage thumb = MakeThumbnail(dir.filePath(name), 96, &error);
    ASSERT_FALSE(thumb.isNull()) << name.toStdString() << ": " << error.toStdString();
    // The limit is on the longer side, whichever that is: the tall 200 x 400 picture is bound by
    // its height.
    EXPECT_LE(std::max(thumb.width(), thumb.height()), 96) << name.toStdString();
  }
  // The photo keeps its shape; a damaged file gives no thumbnail and a reason.
  const QImage photo = MakeThumbnail(dir.filePath("b.jpg"), 96);
  // 640 x 480 shrinks by 96 / 640 = 0.15, so the height becomes 480 * 0.15 = 72.
  EXPECT_EQ(photo.size(), QSize(96, 72));
  // Begins as a JPEG file does but has no picture behind it, so the failure has to come from
  // reading the contents and not from the name or the first bytes.
  WriteBytes(dir.filePath("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0garbage", 10));
  QString error;
  EXPECT_TRUE(MakeThumbnail(dir.filePath("broken.jpg"), 96, &error).isNull());
  EXPECT_FALSE(error.isEmpty());
}

TEST(ImageBrowserThumbnails, LoaderAnswersAtOnceAndDeliversLaterThenFromTheDiskCache) {
  QTemporaryDir dir, cache;
  MakeEveryFormat(dir.path());
  const QString photo = dir.filePath("b.jpg");
  {
    // The inner block destroys this loader before the next one starts, so the second can share
    // nothing with it but the cache folder.
    TThumbnailLoader loader(cache.path());
    QSignalSpy ready(&loader, &TThumbnailLoader::ThumbnailReady);
    // The first request returns an empty image and queues the work. The spy has to be in place
    // before it, or a quick result could be missed.
    EXPECT_TRUE(loader.Thumbnail(photo).isNull());  // asked, not decoded here
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }));
    EXPECT_EQ(loader.Thumbnail(photo).size(), QSize(96, 72));
    // Still one after the second request: that answer came from the loader's memory.
    EXPECT_EQ(loader.DecodeCount(), 1);
    EXPECT_EQ(QDir(cache.path()).entryList({"*.png"}, QDir::Files).size(), 1);
  }
  {
    TThumbnailLoader again(cache.path());
    QSignalSpy ready(&again, &TThumbnailLoader::ThumbnailReady);
    // A fresh loader has nothing in memory, so it too reports through the signal, although it only
    // reads the stored picture.
    again.Thumbnail(photo);
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }));
    EXPECT_EQ(again.DecodeCount(), 0);  // from the cache
    EXPECT_EQ(again.Thumbnail(photo).size(), QSize(96, 72));
  }
  // A changed file is a new key.
  SavePicture<imaging::TJpegGraphic>(photo, 300, 300);
  // Moves the file's time a minute ahead, so the change is noticed even when the file was
  // rewritten within the resolution of the file system's clock.
  QFile(photo).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
  TThumbnailLoader third(cache.path());
  QSignalSpy ready(&third, &TThumbnailLoader::ThumbnailReady);
  third.Thumbnail(photo);
  ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }));
  EXPECT_EQ(third.DecodeCount(), 1);
  // The square picture gives 96 x 96; the old entry would have been 96 x 72.
  EXPECT_EQ(third.Thumbnail(photo).size(), QSize(96, 96));
}

TEST(ImageBrowserThumbnails, CancelDropsEveryPendingPicture) {
  QTemporaryDir dir;
  QStringList files;
  // Enough pictures, and large enough, that a single thread cannot have finished them by the time
  // they are cancelled.
  for (int i = 0; i < 40; ++i) {
    files << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
    SavePicture<imaging::TJpegGraphic>(files.last(), 800, 600);
  }
  TThumbnailLoader loader{QString()};
  // With one thread at most one picture is being decoded at the cancel, which the limit of 1
  // further down relies on.
  loader.SetMaxThreads(1);
  QSignalSpy ready(&loader, &TThumbnailLoader::ThumbnailReady);
  for (const QString& f : files) loader.Thumbnail(f);
  // All 40 still count although the thread may have finished one: no events have run since the
  // requests, so no result has been delivered.
  EXPECT_EQ(loader.PendingCount(), 40);
  loader.CancelPending();
  EXPECT_EQ(loader.PendingCount(), 0);
  // Waits for the picture in hand and then runs the events that would deliver it. Without both
  // steps the zero below could simply mean that the result was still on its way.
  loader.WaitForIdle();
  QCoreApplication::processEvents();
  EXPECT_LE(loader.DecodeCount(), 1);  // at most the one already running
  EXPECT_EQ(ready.count(), 0);         // and its result is not reported
  // Asked again, they are made.
  loader.Thumbnail(files[0]);
  // A cancelled file is not remembered as done or failed, so a new request starts it afresh.
  EXPECT_TRUE(WaitFor([&] { return ready.count() == 1; }));
}

// ---- the frame -------------------------------------------------------------------------------

struct BrowserWorld {
  // Temporary user and program folders plus settings of its own. A test creates its BrowserWorld
  // before its Browser, because the form reads the folder, the lists and the view style while it
  // is built.
  QTemporaryDir user, program;
  edtest::ScopedProgramSettings settings;
  BrowserWorld() {
    shell::SetUserDataFolderForTesting(user.path());
    shell::SetProgramFolderForTesting(program.path());
  }
  ~BrowserWorld() {
    // Both folders apply to the whole process and are deleted along with this object, so they must
    // not stay set.
    shell::SetUserDataFolderForTesting(QString());
    shell::SetProgramFolderForTesting(QString());
  }
  TKeyValues& Values() { return settings.Center().Values(); }
  QString UserFile(const char* name) const { return QDir(user.path()).filePath(QLatin1String(name)); }
};

struct Browser {
  // Kept as a plain pointer for the checks. The form owns the view, so the pointer is good only as
  // long as form lives, and it has to be declared before form, whose initializer uses it.
  RecordingWebView* web = new RecordingWebView;
  std::unique_ptr<TfrmImageBrowser> form{new TfrmImageBrowser(nullptr, std::unique_ptr<TWebView>(web))};
  QListView* List() const { return testsupport::FindByName<QListView>(form, QStringLiteral("VirtualExplorerEasyListview1")); }
  TmbTBXComboBox* Address() const { return testsupport::FindByName<TmbTBXComboBox>(form, QStringLiteral("SpTBXComboBox1")); }
  QAction* Action(const char* name) const { return testsupport::FindByName<QAction>(form, QLatin1String(name)); }
  // The listed names of the current folder once the file model has read it.
  QStringList Listed(int expected) const {
    QAbstractItemModel* m = List()->model();
    // The file model reads a folder in the background, so the rows appear only while events run.
    // When the count is not reached in 5 seconds the names found so far are returned, and the
    // caller's comparison shows what differs.
    WaitFor([&] { return m->rowCount(List()->rootIndex()) == expected; }, 5000);
    QStringList names;
    for (int r = 0; r < m->rowCount(List()->rootIndex()); ++r)
      names << m->index(r, 0, List()->rootIndex()).data().toString();
    // Sorted by character code, which puts capitals first: Sub comes before a.JPG in the expected
    // lists.
    names.sort();
    return names;
  }
  // Works on the rows present now, so callers wait with Listed first. Each match is added to the
  // selection, and a name that is not in the folder is passed over.
  void SelectNames(const QStringList& names) const {
    QAbstractItemModel* m = List()->model();
    List()->clearSelection();
    for (int r = 0; r < m->rowCount(List()->rootIndex()); ++r) {
      const QModelIndex i = m->index(r, 0, List()->rootIndex());
      if (names.contains(i.data().toString())) List()->selectionModel()->select(i, QItemSelectionModel::Select);
    }
  }
  // Calls the form's handler for a chosen entry directly, so no key events or visible window are
  // needed.
  void Type(const QString& text) const {
    Address()->setEditText(text);
    form->SpTBXComboBox1Select();
  }
};

TEST(ImageBrowserFrame, FolderListsSubFoldersPicturesAndDesignsOnly) {
  BrowserWorld world;
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Sub");
  // Each file holds a single x, so only the name can decide whether it is listed. Of the six files
  // a.JPG, c.qmx and e.pcx remain, and with the folder Sub that makes four rows.
  for (const char* name : {"a.JPG", "b.txt", "noext", "c.qmx", "d.pxc", "e.pcx"}) WriteBytes(dir.filePath(name), "x");
  Browser b;
  ASSERT_TRUE(b.form->SetRootFolder(dir.path()));
  EXPECT_EQ(b.Listed(4), (QStringList{"Sub", "a.JPG", "c.qmx", "e.pcx"}));
  EXPECT_EQ(world.Values().GetString("LastFolder"), QDir::cleanPath(dir.path()));
  // A folder that does not exist is refused, and the one shown before stays.
  EXPECT_FALSE(b.form->SetRootFolder(dir.filePath("missing")));
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.path()));
}

// Each listed item shows the icon and the type name of its kind, as Qt's own file icons give them
// for that very file, though the browser asks the icon theme once per type: two pictures of one
// type show one icon, folders the theme's.
TEST(ImageBrowserFrame, ItemsShowTheIconAndTypeNameOfTheirKind) {
  BrowserWorld world;
  // The desktop's icon theme, with icons for two picture types and for folders.
  QTemporaryDir icons;
  // The theme is selected by the name of its folder, small, not by the Name entry in its index
  // file.
  const QString theme = icons.filePath("small");
  for (const char* sub : {"16x16/mimetypes", "16x16/places"}) ASSERT_TRUE(QDir().mkpath(theme + "/" + sub));
  WriteBytes(theme + "/index.theme",
             "[Icon Theme]\nName=Small\nDirectories=16x16/mimetypes,16x16/places\n\n"
             "[16x16/mimetypes]\nSize=16\nType=Fixed\n\n[16x16/places]\nSize=16\nType=Fixed\n");
  for (const char* icon : {"16x16/mimetypes/image-png", "16x16/mimetypes/image-jpeg", "16x16/places/folder"})
    SavePicture<imaging::TPngGraphic>(theme + "/" + icon + ".png", 16, 16);
  // Takes the present theme when it is created and puts it back when the test ends, also when a
  // failed ASSERT leaves the test early.
  struct ScopedTheme {
    QStringList paths = QIcon::themeSearchPaths();
    QString name = QIcon::themeName();
    ~ScopedTheme() {
      QIcon::setThemeSearchPaths(paths);
      QIcon::setThemeName(name);
    }
  } restore;
  QIcon::setThemeSearchPaths({icons.path()});
  QIcon::setThemeName("small");

  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Sub");
  SavePicture<imaging::TPngGraphic>(dir.filePath("a.png"), 20, 20);
  SavePicture<imaging::TPngGraphic>(dir.filePath("b.png"), 30, 20);
  SavePicture<imaging::TJpegGraphic>(dir.filePath("c.jpg"), 20, 20);
  WriteBytes(dir.filePath("d.qmx"), "design");
  WriteBytes(dir.filePath("e.txt"), "not listed");
  Browser b;
  b.Action("mnuIcons")->trigger();  // the files' own icons, not thumbnails
  ASSERT_TRUE(b.form->SetRootFolder(dir.path()));
  ASSERT_EQ(b.Listed(5), (QStringList{"Sub", "a.png", "b.png", "c.jpg", "d.qmx"}));
  QAbstractItemModel* m = b.List()->model();
  const QModelIndex root = b.List()->rootIndex();
  // Serves as the reference: for the same file the browser must name the same icon and the same
  // type.
  QAbstractFileIconProvider qt;  // what the file models show of their own
  QHash<QString, QIcon> shown;
  for (int r = 0; r < m->rowCount(root); ++r) {
    const QString name = m->index(r, 0, root).data().toString();
    SCOPED_TRACE(name.toStdString());
    const QFileInfo info(dir.filePath(name));
    shown[name] = m->index(r, 0, root).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(shown[name].name(), qt.icon(info).name());
    EXPECT_EQ(m->index(r, 2, root).data().toString(), qt.type(info));  // the type column
  }
  EXPECT_EQ(shown["Sub"].name(), "folder");
  // Equal keys mean both items share one icon. Two icons loaded separately would differ here even
  // if they looked alike.
  EXPECT_EQ(shown["a.png"].cacheKey(), shown["b.png"].cacheKey());
}

TEST(ImageBrowserFrame, FolderTreeAndFolderBoxFollowAndChooseTheFolder) {
  BrowserWorld world;
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("Trips/Sea");
  Browser b;
  auto* tree = testsupport::FindByName<QTreeView>(b.form, QStringLiteral("FolderTree"));
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(b.form->SetRootFolder(dir.filePath("Trips")));
  // The folder the tree has as its current item, to check that the tree follows the form and not
  // only leads it.
  const auto treePath = [&] { return static_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex()); };
  EXPECT_EQ(treePath(), QDir::cleanPath(dir.filePath("Trips")));
  // Emitting the signal stands for the click, so the row need not be laid out in a visible window.
  emit tree->clicked(static_cast<QFileSystemModel*>(tree->model())->index(dir.filePath("Trips/Sea")));
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.filePath("Trips/Sea")));
  EXPECT_EQ(treePath(), b.form->RootFolder());

  auto* box = testsupport::FindByName<TmbTBXComboBox>(b.form, QStringLiteral("VirtualExplorerCombobox1"));
  EXPECT_EQ(box->currentText(), QDir::toNativeSeparators(b.form->RootFolder()));
  box->setEditText(dir.path());
  emit box->lineEdit()->returnPressed();
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.path()));
  // A folder that does not exist changes nothing, and the box goes back to the folder shown
  // instead of keeping the wrong text.
  box->setEditText(dir.filePath("nowhere"));
  emit box->lineEdit()->returnPressed();
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.path()));
  EXPECT_EQ(box->currentText(), QDir::toNativeSeparators(b.form->RootFolder()));

  // Back, Forward and Up walk the folders.
  b.Action("SpTBXItem5")->trigger();
  // The folders visited were Trips, Trips/Sea and the top one, so Back leads to Trips/Sea. The
  // refused entry left no step behind.
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.filePath("Trips/Sea")));
  b.Action("SpTBXItem6")->trigger();
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.path()));
  b.form->SetRootFolder(dir.filePath("Trips/Sea"));
  b.Action("SpTBXItem7")->trigger();
  // Up goes to the parent of the folder shown, here from Trips/Sea to Trips, whatever was visited
  // before.
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.filePath("Trips")));
}

TEST(ImageBrowserFrame, StartsInLastFolderElseBackgroundsAndFallsBackToDocuments) {
  BrowserWorld world;
  // Has to exist before the form is built, as the form picks its first folder in its constructor.
  QDir(world.program.path()).mkdir("Backgrounds");
  {
    Browser b;
    EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(world.program.filePath("Backgrounds")));
    EXPECT_EQ(b.form->ViewStyle(), 4);
    EXPECT_TRUE(b.Action("mnuThumbnails")->isChecked());
    // Home is shown at start without opening anything.
    ASSERT_EQ(b.web->visits.size(), 1u);
    EXPECT_FALSE(b.web->visits[0].interactive);
    EXPECT_EQ(b.web->visits[0].url.toString(), QString::fromLatin1(settings::kDefaultNetHome));
  }
  // A remembered folder that is gone leads to the documents folder, although Backgrounds still
  // exists; Backgrounds is only for a start with nothing remembered.
  world.Values().SetValue("LastFolder", world.program.filePath("gone"));
  Browser b;
  const QFileInfo documents(GetMyDocumentsFolder());
  // The account running the test may have no documents folder, in which case the home folder is
  // expected.
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(documents.isDir() ? documents.absoluteFilePath() : QDir::homePath()));
}

TEST(ImageBrowserFrame, ViewItemsSetTheStyleAndTheSetting) {
  BrowserWorld world;
  Browser b;
  b.Action("mnuList")->trigger();
  EXPECT_EQ(b.form->ViewStyle(), 2);
  EXPECT_EQ(world.Values().GetInt("FileView"), 2);
  EXPECT_EQ(b.List()->viewMode(), QListView::ListMode);
  // Details show the same items, and the selection, in rows with columns.
  QTemporaryDir dir;
  SavePicture<imaging::TPngGraphic>(dir.filePath("a.png"), 20, 20);
  ASSERT_TRUE(b.form->SetRootFolder(dir.path()));
  ASSERT_EQ(b.Listed(1).size(), 1);
  // Selected while the list is shown. The same path is expected below from the details, so the
  // selection has to carry over from one view to the other.
  b.SelectNames({"a.png"});
  b.Action("mnuDetails")->trigger();
  EXPECT_EQ(world.Values().GetInt("FileView"), 3);
  auto* details = testsupport::FindByName<QTreeView>(b.form, QStringLiteral("VirtualExplorerDetails"));
  // The form is never shown in this test, so isVisible() would be false for both views;
  // isVisibleTo tells which of them the form would show.
  EXPECT_TRUE(details->isVisibleTo(b.form.get()));
  EXPECT_FALSE(b.List()->isVisibleTo(b.form.get()));
  EXPECT_EQ(details->model()->rowCount(details->rootIndex()), 1);
  // Name, size, type and date are the columns of Qt's file model.
  EXPECT_GE(details->model()->columnCount(details->rootIndex()), 4);
  EXPECT_EQ(b.form->SelectedPaths(), QStringList{QDir(dir.path()).filePath("a.png")});
  EXPECT_TRUE(details->dragEnabled());
  b.Action("mnuIcons")->trigger();
  EXPECT_EQ(world.Values().GetInt("FileView"), 0);
  EXPECT_TRUE(b.List()->isVisibleTo(b.form.get()));

  // The tab shown is remembered for the next start.
  testsupport::FindByName<QTabWidget>(b.form, QStringLiteral("PageControl1"))->setCurrentIndex(1);
  EXPECT_EQ(world.Values().GetInt("LastTab"), 1);
  // Built on the same settings while the first form still exists, so tab 1 and style 0 can only
  // come from what was stored at the moment of each change.
  Browser later;
  EXPECT_EQ(testsupport::FindByName<QTabWidget>(later.form, QStringLiteral("PageControl1"))->currentIndex(), 1);
  EXPECT_EQ(later.form->ViewStyle(), 0);
  EXPECT_TRUE(b.Action("mnuIcons")->isChecked());
  EXPECT_FALSE(b.Action("mnuList")->isChecked());
}

TEST(ImageBrowserFrame, SearchesWordsOpensAddressesAndKeepsHistory) {
  BrowserWorld world;
  Browser b;
  b.Type(QStringLiteral("red roses"));
  b.Type(QStringLiteral("example.org"));
  b.Type(QStringLiteral("Red Roses"));
  // The home page plus the three entries typed. Only the history merges the two spellings of red
  // roses; both searches are carried out.
  ASSERT_EQ(b.web->visits.size(), 4u);
  EXPECT_EQ(b.web->visits[1].url.toString(QUrl::FullyEncoded), QStringLiteral("https://www.bing.com/images?q=red%20roses"));
  EXPECT_TRUE(b.web->visits[1].interactive);
  EXPECT_EQ(b.web->visits[2].url.toString(), QStringLiteral("http://example.org"));
  EXPECT_EQ(b.form->NetHistory(), (QStringList{"Red Roses", "example.org"}));
  EXPECT_EQ(ReadAll(world.UserFile(kNetHistoryFile)), QByteArray("Red Roses\r\nexample.org\r\n"));
  // The drop-down list holds the same two entries as the history.
  EXPECT_EQ(b.Address()->count(), 2);
  // The box shows where the view went.
  EXPECT_EQ(b.Address()->currentText(), b.web->visits.back().url.toDisplayString());

  // Keep History off empties the file at once; on again brings nothing back.
  b.Action("mnuKeepHistory")->trigger();
  EXPECT_FALSE(world.Values().GetFlag("KeepHistory"));
  EXPECT_TRUE(ReadAll(world.UserFile(kNetHistoryFile)).isEmpty());
  EXPECT_EQ(b.Address()->count(), 0);
  b.Type(QStringLiteral("tulips"));
  // While the setting is off, typed words are still looked up but not kept, so there is nothing to
  // bring back when it is switched on again.
  EXPECT_TRUE(b.form->NetHistory().isEmpty());
  b.Action("mnuKeepHistory")->trigger();
  EXPECT_TRUE(b.form->NetHistory().isEmpty());

  // A later start reads the history back.
  b.Type(QStringLiteral("daisies"));
  Browser later;
  // Only the entry typed after switching the history on again is in the file.
  EXPECT_EQ(later.form->NetHistory(), QStringList{"daisies"});
  EXPECT_EQ(later.Address()->count(), 1);
}

TEST(ImageBrowserFrame, HomePageSettings) {
  BrowserWorld world;
  Browser b;
  // The text is only set, not opened: the command below makes the address standing in the box the
  // home page.
  b.Address()->setEditText(QStringLiteral("https://pics.example.net/"));
  b.Action("SpTBXItem12")->trigger();
  EXPECT_EQ(world.Values().GetString("NetHome"), QStringLiteral("https://pics.example.net/"));
  b.Type(QStringLiteral("owls"));  // searched on the home page's site
  // Scheme and host come from the new home page; the path is the fixed /images.
  EXPECT_EQ(b.web->visits.back().url.toString(QUrl::FullyEncoded), QStringLiteral("https://pics.example.net/images?q=owls"));
  b.Action("SpTBXItem13")->trigger();
  // This command both stores the blank page as home and goes to it.
  EXPECT_EQ(world.Values().GetString("NetHome"), QStringLiteral("about:blank"));
  EXPECT_EQ(b.web->visits.back().url.toString(), QStringLiteral("about:blank"));
}

TEST(ImageBrowserFrame, FavouriteFoldersAreStoredAsAddedAndOpenFromTheMenu) {
  BrowserWorld world;
  QTemporaryDir a, other;
  Browser b;
  b.form->SetRootFolder(a.path());
  b.Action("SpTBXItem8")->trigger();
  b.Action("SpTBXItem8")->trigger();  // the same folder twice is two favourites
  const QString clean = QDir::cleanPath(a.path());
  EXPECT_EQ(b.form->FolderFavorites(), (QStringList{clean, clean}));
  EXPECT_EQ(ReadAll(world.UserFile(kFolderFavoritesFile)), (clean + "\r\n" + clean + "\r\n").toUtf8());
  auto* menu = testsupport::FindByName<QMenu>(b.form, QStringLiteral("mnuFileFav"));
  // Two favourites and three other entries. The favourites come last, so the actions at 3 and 4
  // are theirs.
  ASSERT_EQ(menu->actions().size(), 5);
  // Goes elsewhere first, otherwise opening the favourite would change nothing that could be
  // checked.
  b.form->SetRootFolder(other.path());
  menu->actions()[4]->trigger();
  EXPECT_EQ(b.form->RootFolder(), clean);

  // Managing hands the list out and stores what comes back, repeats included.
  b.form->OnManageFavorites = [&](QStringList& list) {
    // The callback changes the list in place, and returning true has it stored: of two entries one
    // goes and two equal ones are added, which makes three, and with them six entries in the menu.
    EXPECT_EQ(list.size(), 2);
    list.removeFirst();
    list << other.path() << other.path();
    return true;
  };
  b.Action("SpTBXItem9")->trigger();
  EXPECT_EQ(b.form->FolderFavorites().size(), 3);
  EXPECT_EQ(menu->actions().size(), 6);
  Browser later;
  EXPECT_EQ(later.form->FolderFavorites(), b.form->FolderFavorites());
}

TEST(ImageBrowserFrame, ThumbnailsOfAFolderArriveAndAChangeOfFolderDropsThePendingOnes) {
  BrowserWorld world;
  QTemporaryDir pictures, photos;
  const QStringList names = MakeEveryFormat(pictures.path());
  for (int i = 0; i < 30; ++i)
    SavePicture<imaging::TJpegGraphic>(photos.filePath(QStringLiteral("p%1.jpg").arg(i)), 1200, 900);
  Browser b;
  // One thread keeps the number of pictures in hand at the folder change to one, on which the
  // limit of one more decode below rests.
  b.form->Thumbnails().SetMaxThreads(1);
  ASSERT_TRUE(b.form->SetRootFolder(photos.path()));
  ASSERT_EQ(b.Listed(30).size(), 30);
  QAbstractItemModel* m = b.List()->model();
  QSignalSpy ready(&b.form->Thumbnails(), &TThumbnailLoader::ThumbnailReady);
  // Asking for an item's icon is what requests its thumbnail, as a view does when it paints. The
  // loop stands in for the view, since the form is not shown.
  for (int r = 0; r < 30; ++r) m->index(r, 0, b.List()->rootIndex()).data(Qt::DecorationRole);
  // Finished pictures count as pending until events run, so the number is exact even if the thread
  // has already been at work.
  EXPECT_EQ(b.form->Thumbnails().PendingCount(), 30);

  // The one decoding thread may have finished a picture or two while the requests were made;
  // once the folder changes, at most the picture in hand is still decoded.
  const int decodedBefore = b.form->Thumbnails().DecodeCount();
  ASSERT_TRUE(b.form->SetRootFolder(pictures.path()));
  // The requests are dropped inside SetRootFolder itself, before any event runs.
  EXPECT_EQ(b.form->Thumbnails().PendingCount(), 0);
  // Lets the picture in hand finish and its result, if any were sent, arrive; only then does a
  // count of zero prove that it was discarded.
  b.form->Thumbnails().WaitForIdle();
  QCoreApplication::processEvents();
  EXPECT_EQ(ready.count(), 0);
  EXPECT_LE(b.form->Thumbnails().DecodeCount(), decodedBefore + 1);
  EXPECT_LT(b.form->Thumbnails().DecodeCount(), 30);

  // Every picture of the new folder gets its thumbnail as its icon.
  ASSERT_EQ(b.Listed(names.size()).size(), names.size());
  // Counts the rows whose icon has exactly one size and that the size of the thumbnail, which a
  // general file icon would not match. Every call also asks for the thumbnails still missing, so
  // repeated calls move the work along.
  const auto icons = [&] {
    int done = 0;
    for (int r = 0; r < m->rowCount(b.List()->rootIndex()); ++r) {
      const QVariant v = m->index(r, 0, b.List()->rootIndex()).data(Qt::DecorationRole);
      const QString path = pictures.filePath(m->index(r, 0, b.List()->rootIndex()).data().toString());
      const QImage thumb = b.form->Thumbnails().Thumbnail(path);
      if (thumb.isNull() || v.typeId() != QMetaType::QIcon) continue;
      EXPECT_LE(std::max(thumb.width(), thumb.height()), 96);
      if (v.value<QIcon>().availableSizes() == QList<QSize>{thumb.size()}) ++done;
    }
    return done;
  };
  EXPECT_TRUE(WaitFor([&] { return icons() == names.size(); })) << icons();
}

TEST(ImageBrowserFrame, PicturesAreDraggedOutAsFiles) {
  BrowserWorld world;
  QTemporaryDir dir;
  SavePicture<imaging::TPngGraphic>(dir.filePath("a.png"), 20, 20);
  Browser b;
  ASSERT_TRUE(b.form->SetRootFolder(dir.path()));
  ASSERT_EQ(b.Listed(1).size(), 1);
  QAbstractItemModel* m = b.List()->model();
  const QModelIndex item = m->index(0, 0, b.List()->rootIndex());
  EXPECT_TRUE(m->flags(item) & Qt::ItemIsDragEnabled);
  EXPECT_TRUE(b.List()->dragEnabled());
  b.Action("mnuList")->trigger();
  // QListView turns dragging on or off by itself when its view mode changes, and list mode turns
  // it off. The form therefore has to switch it on again after each change of mode.
  EXPECT_TRUE(b.List()->dragEnabled());
  // The model hands over a new object that belongs to the caller.
  std::unique_ptr<QMimeData> data(m->mimeData({item}));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QDir(dir.path()).filePath("a.png"))});
}

// The fixture supplies an open document, doc, and its current side, so the pictures are inserted
// into a real design.
struct ImageBrowserAdd : edtest::EditorFixture {};

TEST_F(ImageBrowserAdd, AddSelectedInsertsEachSelectedPictureAsOneStep) {
  shell::SetUserDataFolderForTesting(QString());
  QTemporaryDir user, dir;
  shell::SetUserDataFolderForTesting(user.path());
  SavePicture<imaging::TPngGraphic>(dir.filePath("a.png"), 60, 40);
  SavePicture<imaging::TJpegGraphic>(dir.filePath("b.jpg"), 50, 50);
  WriteBytes(dir.filePath("c.qmx"), "a design");  // listed, but no picture
  Browser b;
  // The form only passes on a file's path; the document does the inserting and its result tells
  // the form whether it worked.
  b.form->OnInsertPicture = [this](const QString& f) { return doc->InsertPictureFile(f); };
  ASSERT_TRUE(b.form->SetRootFolder(dir.path()));
  ASSERT_EQ(b.Listed(3).size(), 3);

  b.SelectNames({"c.qmx"});
  // With only a design selected there is no menu at all, rather than one with a command that would
  // add nothing.
  EXPECT_EQ(b.form->ContextMenu(), nullptr);  // nothing to add

  b.SelectNames({"a.png", "b.jpg", "c.qmx"});
  // The menu is made for each call and belongs to the caller.
  std::unique_ptr<QMenu> menu(b.form->ContextMenu());
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Add selected"));
  EXPECT_TRUE(menu->actions()[1]->isSeparator());

  const int objects = Side()->FObjects->GetCount();
  const int steps = doc->UndoCount();
  menu->actions()[0]->trigger();
  // Three files are selected but two are pictures, so the count grows by two; c.qmx is passed over
  // without a message.
  EXPECT_EQ(Side()->FObjects->GetCount(), objects + 2);
  // Each picture can be undone by itself.
  EXPECT_EQ(doc->UndoCount(), steps + 2);  // one step per picture
  shell::SetUserDataFolderForTesting(QString());
}

TEST_F(ImageBrowserAdd, ADamagedPictureIsReportedAndTheOthersAreStillAdded) {
  QTemporaryDir user, dir;
  shell::SetUserDataFolderForTesting(user.path());
  // The damaged file sorts first, so the good one is added only if the work goes on after the
  // failure.
  WriteBytes(dir.filePath("a.png"), "not a picture");
  SavePicture<imaging::TPngGraphic>(dir.filePath("b.png"), 30, 30);
  Browser b;
  b.form->OnInsertPicture = [this](const QString& f) { return doc->InsertPictureFile(f); };
  ASSERT_TRUE(b.form->SetRootFolder(dir.path()));
  ASSERT_EQ(b.Listed(2).size(), 2);
  b.SelectNames({"a.png", "b.png"});
  const int objects = Side()->FObjects->GetCount();
  {
    // The failure is reported in a message box, which would block the test unless its answer is
    // ready before the command runs.
    testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
    // The result is the number of pictures really inserted, not the number selected.
    EXPECT_EQ(b.form->AddSelectedClick(), 1);
  }
  EXPECT_EQ(Side()->FObjects->GetCount(), objects + 1);
  shell::SetUserDataFolderForTesting(QString());
}


// ---- memory, retries, the folder box, the web buttons, hints, watched folders ------------------

// A figure of /proc/self/status in MiB ("VmHWM:" the peak, "VmRSS:" the resident size).
double StatusMiB(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  // A line reads like VmRSS: 20480 kB. What follows the key is trimmed, the first word is taken as
  // a number and divided by 1024, which gives 20. A missing key or file gives 0.
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Resets the peak resident size, so that the next reading of it is what comes after.
void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  // Linux takes a 5 written to this file as the order to set VmHWM back to the current resident
  // size.
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// A PNG of side x side written band by band (never whole in memory): small on disk.
void WriteLargePng(const QString& path, int side) {
  imaging::TRowPictureWriter writer(path, imaging::kFormatPng, side, side, 96);
  // Bands of 200 rows: for a side of 6000 these are 30 bands of 6000 * 200 * 3 bytes, 3.6 MB each.
  // The last band is shorter when the side is no multiple of 200.
  for (int y = 0; y < side; y += 200) {
    QImage rows(side, std::min(200, side - y), QImage::Format_BGR888);
    for (int r = 0; r < rows.height(); ++r) {
      uint8_t* p = rows.scanLine(r);
      for (int x = 0; x < side; ++x) {
        // The values change only every 100 pixels, which is what lets the file compress so well.
        // In BGR888 the third byte is red; it is 200 everywhere, and the memory test looks for it
        // in the thumbnail.
        p[3 * x] = uint8_t(x / 100);
        p[3 * x + 1] = uint8_t((y + r) / 100);
        p[3 * x + 2] = 200;
      }
    }
    writer.Write(rows);
  }
  // Comes after the last band, once all rows have been written.
  writer.Commit();
}

// An 8-bit run-length BMP of w x h that holds only its end-of-bitmap mark: a few dozen bytes
// on disk for a picture of w x h pixels.
QByteArray TinyRleBmp(uint32_t w, uint32_t h) {
  QByteArray info;
  for (uint32_t v : {40u, w, h}) info += QByteArray(reinterpret_cast<const char*>(&v), 4);
  info += QByteArray::fromHex("01000800" "01000000" "02000000" "c40e0000" "c40e0000" "02000000" "00000000");
  info += QByteArray::fromHex("99663300" "ffffff00");
  QByteArray file("BM");
  // File size, a reserved zero and the start of the pixel data. With 48 bytes of header and
  // palette these are 14 + 48 + 2 = 64, 0 and 62; the last two bytes are the end mark appended
  // below.
  for (uint32_t v : {uint32_t(14 + info.size() + 2), 0u, uint32_t(14 + info.size())})
    file += QByteArray(reinterpret_cast<const char*>(&v), 4);
  return file + info + QByteArray::fromHex("0001");
}

TEST(ImageBrowserThumbnails, ALargePictureIsReducedAsItIsReadInLittleMemory) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("large.png"));
  WriteLargePng(file, 6000);  // 108 MB of pixels, about 100 KB on disk
  ASSERT_LT(QFileInfo(file).size(), 2 * 1024 * 1024);
  // Must come after the file was written and before the first reading, or the peak would include
  // the memory used to write it.
  ResetPeak();
  const double before = StatusMiB("VmRSS:");
  QString error;
  const QImage thumb = MakeThumbnail(file, 96, &error);
  // The highest resident size since the reset, less the size just before decoding: what the
  // thumbnail needed at its worst moment, even if it was freed again.
  const double grew = StatusMiB("VmHWM:") - before;
  ASSERT_EQ(thumb.size(), QSize(96, 96)) << error.toStdString();
  EXPECT_EQ(QColor(thumb.pixel(0, 0)).red(), 200);
  // The whole picture would take 108 million bytes, about 103 MiB, so staying under 40 shows that
  // it was never held in full.
  EXPECT_LT(grew, 40.0) << "the thumbnail took " << grew << " MiB";
}

TEST(ImageBrowserThumbnails, DecodesStayWithinThePixelBudgetAndAllArrive) {
  QTemporaryDir dir;
  QStringList files;
  for (int i = 0; i < 4; ++i) {
    files << dir.filePath(QStringLiteral("tiny%1.bmp").arg(i));
    WriteBytes(files.last(), TinyRleBmp(5000, 5000));  // 25 million pixels from 80 bytes
  }
  TThumbnailLoader loader{QString()};
  // As many threads as files, so nothing but the budget limits how many are decoded together.
  loader.SetMaxThreads(4);
  QSignalSpy ready(&loader, &TThumbnailLoader::ThumbnailReady);
  for (const QString& f : files) loader.Thumbnail(f);
  ASSERT_TRUE(WaitFor([&] { return ready.count() == 4; }, 60000));
  for (const QString& f : files) EXPECT_EQ(loader.Thumbnail(f).size(), QSize(96, 96));
  // Run-length bitmaps are reduced as their rows are read: each holds its reduced picture
  // (97 x 97, divided by 52) and a row, never its 25 million pixels.
  EXPECT_GE(loader.PeakPixelsInFlight(), 97 * 97 + 5000);
  // Four pictures at once at most: 97 * 97 + 5000 = 14409 each, 57636 together. The 97 is 5000 /
  // 52 = 96.2 rounded up.
  EXPECT_LE(loader.PeakPixelsInFlight(), 4 * (97 * 97 + 5000));
  EXPECT_LE(loader.PeakPixelsInFlight(), TThumbnailLoader::kPixelBudget);

  // Run-length grey TGA pictures of the same size are decoded whole: two of them are more than
  // the budget, so they were read one at a time.
  QStringList whole;
  for (int i = 0; i < 4; ++i) {
    whole << dir.filePath(QStringLiteral("grey%1.tga").arg(i));
    QByteArray tga = QByteArray::fromHex("00000b0000000000000000008813881308" "20");
    // Each pair of bytes is a run of 128 pixels, the longest the format allows: the high bit marks
    // a run and the other seven hold its length less one. 195312 of them cover 24,999,936 pixels,
    // 64 short of 5000 x 5000.
    for (int k = 0; k < 25'000'000 / 128; ++k) tga.append("\xFF\x80", 2);
    // 0xBF is the same mark with 63, a run of 64, which completes the 25 million exactly.
    tga.append("\xBF\x80", 2);  // the last 64 pixels
    WriteBytes(whole.last(), tga);
  }
  TThumbnailLoader serial{QString()};
  serial.SetMaxThreads(4);
  QSignalSpy arrived(&serial, &TThumbnailLoader::ThumbnailReady);
  for (const QString& f : whole) serial.Thumbnail(f);
  // A longer limit than before, because four pictures are decoded in full one after another.
  ASSERT_TRUE(WaitFor([&] { return arrived.count() == 4; }, 120000));
  for (const QString& f : whole) EXPECT_EQ(serial.Thumbnail(f).size(), QSize(96, 96));
  // Exactly one picture's pixels: two together would have given 50 million, in spite of the four
  // threads allowed.
  EXPECT_EQ(serial.PeakPixelsInFlight(), 25'000'000);
  EXPECT_LE(serial.PeakPixelsInFlight(), TThumbnailLoader::kPixelBudget);

  // Declared above the picture limits: no thumbnail, refused before anything is decoded.
  const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
  // Claims 256 million pixels in a file as small as the others, so the refusal can only rest on
  // the size stated in its header.
  WriteBytes(huge, TinyRleBmp(16000, 16000));
  QString error;
  EXPECT_TRUE(MakeThumbnail(huge, 96, &error).isNull());
  EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
}

TEST(ImageBrowserThumbnails, APictureThatFailedIsTriedAgainOnceTheFileChanges) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("late.png"));
  // The eight bytes that every PNG starts with, followed by text: known as a PNG, but not readable
  // as one.
  WriteBytes(file, QByteArray("\x89PNG\r\n\x1A\nnot yet", 15));
  TThumbnailLoader loader{QString()};
  QSignalSpy ready(&loader, &TThumbnailLoader::ThumbnailReady);
  loader.Thumbnail(file);
  // A failure is announced by the same signal as a success; the request afterwards tells them
  // apart by its empty image.
  ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }));
  EXPECT_TRUE(loader.Thumbnail(file).isNull());
  // Gives a second decode, had one been started by the request above, the time to finish and be
  // counted.
  loader.WaitForIdle();
  QCoreApplication::processEvents();
  EXPECT_EQ(loader.DecodeCount(), 1);  // unchanged: not read again
  SavePicture<imaging::TPngGraphic>(file, 50, 40);
  // The new time makes the loader see a changed file even if both versions were written in the
  // same instant.
  QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
  loader.Thumbnail(file);
  ASSERT_TRUE(WaitFor([&] { return ready.count() == 2; }));
  // A picture smaller than the edge of 96 keeps its size; thumbnails are never enlarged.
  EXPECT_EQ(loader.Thumbnail(file).size(), QSize(50, 40));
}

TEST(ImageBrowserFrame, TheFolderBoxTakesRelativePathsFromTheShownFolder) {
  BrowserWorld world;
  QTemporaryDir dir, elsewhere;
  QDir(dir.path()).mkpath(QStringLiteral("Trips/Sea"));
  QDir(elsewhere.path()).mkpath(QStringLiteral("Away"));
  const QString working = QDir::currentPath();
  // The working folder is moved to a place that has a folder Away, so a path resolved against it
  // would be found there and the refusals below would fail.
  QDir::setCurrent(elsewhere.path());
  Browser b;
  ASSERT_TRUE(b.form->SetRootFolder(dir.filePath(QStringLiteral("Trips"))));
  auto* box = testsupport::FindByName<TmbTBXComboBox>(b.form, QStringLiteral("VirtualExplorerCombobox1"));
  // Types with real keys. Everything in the box is selected first, so the text replaces the
  // folder's path instead of being added to it.
  const auto type = [&](const char* text) {
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QLatin1String(text));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  };
  type("Sea");
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.filePath(QStringLiteral("Trips/Sea"))));
  type("Away");  // a folder of the working folder, not of the one shown: refused
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.filePath(QStringLiteral("Trips/Sea"))));
  EXPECT_EQ(box->currentText(), QDir::toNativeSeparators(b.form->RootFolder()));
  // Two levels up from Trips/Sea, the folder shown, since the refused entry before did not change
  // it.
  type("../..");
  EXPECT_EQ(b.form->RootFolder(), QDir::cleanPath(dir.path()));
  // The form's own method refuses a relative path as well, though this one exists below the
  // working folder.
  EXPECT_FALSE(b.form->SetRootFolder(QStringLiteral("Away")));
  // The working folder belongs to the whole process, and the temporary one is about to be deleted.
  QDir::setCurrent(working);
}

TEST(ImageBrowserFrame, WebButtonsAreOffWhileNoPageIsShownInside) {
  BrowserWorld world;
  auto* web = new TDesktopWebView;
  QList<QUrl> opened;
  // Takes the place of the desktop's browser and notes each address. It is set before the form is
  // built, so an address opened at the start would be counted too.
  web->Opener = [&](const QUrl& url) {
    opened << url;
    return true;
  };
  TfrmImageBrowser form(nullptr, std::unique_ptr<TWebView>(web));
  form.resize(500, 600);
  testsupport::FindByName<QTabWidget>(form, QStringLiteral("PageControl1"))->setCurrentIndex(1);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* address = testsupport::FindByName<TmbTBXComboBox>(form, QStringLiteral("SpTBXComboBox1"));
  QTest::keyClicks(address->lineEdit(), QStringLiteral("example.org"));
  QTest::keyClick(address->lineEdit(), Qt::Key_Return);
  // Only the typed address: showing the home page at the start opened nothing on the desktop.
  ASSERT_EQ(opened.size(), 1);
  auto* bar = testsupport::FindByName<QToolBar>(form, QStringLiteral("SpTBXToolbar1"));
  for (const char* name : {"SpTBXItem1", "SpTBXItem2", "SpTBXItem3"}) {
    QAction* a = testsupport::FindByName<QAction>(form, QLatin1String(name));
    EXPECT_FALSE(a->isEnabled()) << name;
    QWidget* button = bar->widgetForAction(a);
    ASSERT_NE(button, nullptr) << name;
    // The buttons are really clicked, so the test covers what a click does and not only how the
    // action is marked.
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(opened.size(), 1);  // the desktop's browser was not started again
  EXPECT_TRUE(testsupport::FindByName<QAction>(form, QStringLiteral("SpTBXItem4"))->isEnabled());  // Home
  // A view that shows pages inside steps through them.
  Browser inside;
  // With a view that shows pages itself the buttons are on, even though this one's Back and
  // Forward return false.
  for (const char* name : {"SpTBXItem1", "SpTBXItem2", "SpTBXItem3"}) EXPECT_TRUE(inside.Action(name)->isEnabled()) << name;
}

TEST(ImageBrowserFrame, ThePointerRestingOnAPictureShowsItsThumbnailInAHint) {
  BrowserWorld world;
  QTemporaryDir pictures;
  SavePicture<imaging::TPngGraphic>(pictures.filePath(QStringLiteral("sunset.png")), 200, 100);
  Browser b;
  b.form->resize(600, 500);
  b.form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(b.form.get()));
  ASSERT_TRUE(b.form->SetRootFolder(pictures.path()));
  ASSERT_EQ(b.Listed(1).size(), 1);
  const QString path = QDir(pictures.path()).filePath(QStringLiteral("sunset.png"));
  // The thumbnail is made before the pointer arrives, so the waits below measure only the hint and
  // not the decoding.
  ASSERT_TRUE(WaitFor([&] { return !b.form->Thumbnails().Thumbnail(path).isNull(); }));
  // In the coordinates of the viewport, the same that mouseMove takes below.
  const QRect item = b.List()->visualRect(b.List()->model()->index(0, 0, b.List()->rootIndex()));
  QTest::mouseMove(b.List()->viewport(), item.center());
  auto* hint = testsupport::FindByName<QFrame>(b.form, QStringLiteral("PictureHint"));
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(WaitFor([&] { return hint->isVisible(); }, 5000));
  auto* image = testsupport::FindByName<QLabel>(hint, QStringLiteral("PictureHintImage"));
  // 200 x 100 reduced by 96 / 200 gives 96 x 48.
  EXPECT_EQ(image->pixmap().size(), QSize(96, 48));
  const QString text = testsupport::FindByName<QLabel>(hint, QStringLiteral("PictureHintText"))->text();
  EXPECT_TRUE(text.startsWith(QLatin1String("sunset.png\n"))) << text.toStdString();
  // The last line states the size of the picture itself, not that of its thumbnail.
  EXPECT_TRUE(text.endsWith(QLatin1String("200 x 100"))) << text.toStdString();
  // Leaving the picture for an empty spot hides it.
  QTest::mouseMove(b.List()->viewport(), b.List()->viewport()->rect().bottomRight() - QPoint(5, 5));
  EXPECT_TRUE(WaitFor([&] { return !hint->isVisible(); }, 2000));
  // With the picture at the screen's bottom edge, the hint stays on the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const int pointerY = b.List()->viewport()->mapToGlobal(item.center()).y();
  // Shifts the form by just as much as brings the item's centre to 5 pixels above the lower edge:
  // with the edge at 1079 and the centre at 300 that is 774 pixels down. A hint placed below the
  // pointer would then leave the screen.
  b.form->move(b.form->pos() + QPoint(0, screen.bottom() - 5 - pointerY));
  QApplication::processEvents();
  QTest::mouseMove(b.List()->viewport(), item.center());
  ASSERT_TRUE(WaitFor([&] { return hint->isVisible(); }, 5000));
  EXPECT_TRUE(screen.contains(hint->frameGeometry())) << hint->y() << " + " << hint->height();
}

// The folders this process watches for changes, as inode numbers (Linux inotify watches).
QSet<quint64> WatchedInodes() {
  QSet<quint64> inodes;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  // System has to be among the filters: the links of an inotify descriptor lead to no real file,
  // and Qt lists such links only with it.
  for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    // Qt may give the link's target as it stands or made into an absolute path, so the second test
    // accepts any target that ends in inotify.
    if (QFile::symLinkTarget(fds.filePath(fd)) != QLatin1String("anon_inode:inotify") &&
        !QFileInfo(fds.filePath(fd)).symLinkTarget().endsWith(QLatin1String("inotify")))
      continue;
    QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
    if (!info.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : info.readAll().split('\n')) {
      // Each watch has one line in the descriptor's fdinfo, with the inode as a hexadecimal number
      // after ino:. The blank searched for with it belongs to the 5 characters skipped.
      const qsizetype at = line.indexOf(" ino:");
      if (!line.startsWith("inotify") || at < 0) continue;
      inodes.insert(line.mid(at + 5).split(' ').first().toULongLong(nullptr, 16));
    }
  }
  return inodes;
}

// Gives 0 for a path that cannot be examined. Comparing inodes instead of names fits what the
// kernel lists, which contains no paths.
quint64 InodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

TEST(ImageBrowserFrame, OnlyTheFolderShownIsWatched) {
  BrowserWorld world;
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("a/b/c"));
  QDir(dir.path()).mkpath(QStringLiteral("a/b/d"));
  const auto at = [&](const char* p) { return QDir::cleanPath(dir.filePath(QLatin1String(p))); };
  Browser b;
  b.form->resize(500, 700);
  b.form->show();
  // That something is not watched cannot be waited for, so events run for a fixed 600 ms, time for
  // the models to set and drop their watches.
  const auto settle = [] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  ASSERT_TRUE(b.form->SetRootFolder(at("a/b/c")));
  settle();
  QSet<quint64> watched = WatchedInodes();
  EXPECT_TRUE(watched.contains(InodeOf(at("a/b/c"))));
  // The empty name is the temporary folder itself. The tree shows these parents as well, but must
  // not watch them.
  for (const char* parent : {"", "a", "a/b"}) EXPECT_FALSE(watched.contains(InodeOf(at(parent)))) << "watched: /" << parent;
  ASSERT_TRUE(b.form->SetRootFolder(at("a/b/d")));
  settle();
  watched = WatchedInodes();
  EXPECT_TRUE(watched.contains(InodeOf(at("a/b/d"))));
  EXPECT_FALSE(watched.contains(InodeOf(at("a/b/c"))));  // the folder left behind
  // A new picture in the shown folder is listed without any action.
  SavePicture<imaging::TPngGraphic>(QDir(at("a/b/d")).filePath(QStringLiteral("new.png")), 10, 10);
  // The folder was read before the file was made, so the new row can only come from the watch.
  EXPECT_EQ(b.Listed(1), QStringList{"new.png"});
}

}  // namespace

// ---- the favourites manager ----------------------------------------------------------------

namespace {

// Opens the manager on a list and works its commands by their action names, so the tests also
// cover the wiring from each action to its effect.
struct Manager {
  std::unique_ptr<TfrmManageFavorites> form;
  explicit Manager(const QStringList& list) : form(new TfrmManageFavorites(list)) {}
  bool Enabled(const char* name) const { return testsupport::FindByName<QAction>(form, QLatin1String(name))->isEnabled(); }
  void Run(const char* name) const { testsupport::FindByName<QAction>(form, QLatin1String(name))->trigger(); }
};

// What each text prompt was asked with: "title|prompt|value".
QStringList Asked(const testsupport::ScopedChoiceAnswers& answers) {
  // One line per prompt, in the order in which they came; a prompt without a starting value ends
  // in the bar.
  QStringList asked;
  for (const auto& p : answers.textPrompts) asked << p.title + "|" + p.prompt + "|" + p.value;
  return asked;
}

TEST(ManageFavorites, CommandsFollowTheSelection) {
  Manager m({"a", "b", "c"});
  // one is for the commands that need exactly one entry, some for those that take one or more. The
  // cases share one window, so AEdit and AOpen also have to go off again when the selection grows
  // from one row to two.
  struct Case {
    QList<int> rows;
    bool one, some;
  } cases[] = {{{}, false, false}, {{1}, true, true}, {{0, 2}, false, true}};
  for (const Case& c : cases) {
    m.form->SelectRows(c.rows);
    EXPECT_EQ(m.Enabled("AEdit"), c.one);
    EXPECT_EQ(m.Enabled("AOpen"), c.one);
    EXPECT_EQ(m.Enabled("ADelete"), c.some);
    EXPECT_EQ(m.Enabled("AMoveUp"), c.some);
    EXPECT_EQ(m.Enabled("AMoveDown"), c.some);
  }
}

TEST(ManageFavorites, MovesSelectedEntriesPastUnselectedNeighboursOnly) {
  // An entry moves only if its neighbour on that side exists and is not selected, or has itself
  // moved on. Rows 0 and 2 upwards: a stays at the top, c passes b. Downwards: c passes d and a
  // passes b, which gives b, a, d, c.
  struct Case {
    QList<int> rows;
    bool up;
    QStringList after;
    QList<int> selectedAfter;
  } cases[] = {
      {{0}, true, {"a", "b", "c", "d"}, {0}},        // the top entry stays
      {{3}, false, {"a", "b", "c", "d"}, {3}},       // the last entry stays
      {{1, 2}, true, {"b", "c", "a", "d"}, {0, 1}},  // a block moves as one
      {{0, 2}, true, {"a", "c", "b", "d"}, {0, 1}},
      {{0, 2}, false, {"b", "a", "d", "c"}, {1, 3}},
  };
  for (const Case& c : cases) {
    Manager m({"a", "b", "c", "d"});
    m.form->SelectRows(c.rows);
    m.Run(c.up ? "AMoveUp" : "AMoveDown");
    EXPECT_EQ(m.form->Entries(), c.after);
    // The selection goes with the entries, not with the row numbers, so pressing the command again
    // moves the same ones on.
    EXPECT_EQ(m.form->SelectedRows(), c.selectedAfter);
  }
}

TEST(ManageFavorites, NewEditDeleteAndOpen) {
  Manager m({"a", "b", "c"});
  {
    testsupport::ScopedChoiceAnswers input({.texts = {QStringLiteral("/pics")}});
    m.Run("ANew");
    // The last part is empty: a new entry starts with a blank prompt, whereas a change starts with
    // the present text.
    ASSERT_EQ(Asked(input), QStringList{"Favorites|Enter new location|"});
  }
  {
    // An answer without a value stands for a cancelled prompt, which must leave the list at the
    // four entries checked below.
    testsupport::ScopedChoiceAnswers cancelled({.texts = {std::nullopt}});
    m.Run("ANew");
  }
  EXPECT_EQ(m.form->Entries(), (QStringList{"a", "b", "c", "/pics"}));
  m.form->SelectRows({1});
  {
    testsupport::ScopedChoiceAnswers input({.texts = {QStringLiteral("bee")}});
    m.Run("AEdit");
    EXPECT_EQ(Asked(input), QStringList{"Favorites|Change location|b"});
  }
  QStringList opened;
  // Notes what would be opened in place of opening it.
  m.form->Opener = [&](const QString& e) { opened << e; return true; };
  m.Run("AOpen");
  // The changed entry is still selected after the edit, so Open gets its new text.
  EXPECT_EQ(opened, QStringList{"bee"});
  m.form->SelectRows({0, 2});
  {
    testsupport::ScopedMessageAnswers no({dialogs::mrNo});
    m.Run("ADelete");
  }
  // Answering No keeps all four entries, and the selection too, since the next attempt deletes the
  // same rows.
  EXPECT_EQ(m.form->Entries().size(), 4);
  {
    testsupport::ScopedMessageAnswers yes({dialogs::mrYes});
    m.Run("ADelete");
    EXPECT_EQ(yes.texts.front(), QStringLiteral("Are you sure you want to delete selected favorites?"));
  }
  // Rows 0 and 2, a and c, are gone. Removing the first shifts the others up by one, and the
  // second must still be the entry that was selected.
  EXPECT_EQ(m.form->Entries(), (QStringList{"bee", "/pics"}));
}

}  // namespace
