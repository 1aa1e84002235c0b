#include "platform/help/help.h"

#include <QApplication>
#include <QDir>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/base/file_io.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"

namespace help {
namespace {

void (*gHook)(int) = nullptr;

const QString kForm = QStringLiteral("HelpWindow");
enum { IDS_Back = 0, IDS_Forward = 1, IDS_Contents = 2, IDS_Refused = 3, IDS_Title = 4 };

void RegisterHelpTexts() {
  static const bool registered = [] {
    lang::RegisterTexts(kForm, {
        {IDS_Back, "Back", "Nazad"},
        {IDS_Forward, "Forward", "Napred"},
        {IDS_Contents, "Contents", "Sadr\u017eaj"},
        {IDS_Refused, "This help page cannot be shown.", "Ova stranica pomo\u0107i ne mo\u017ee da se prika\u017ee."},
        {IDS_Title, "Help", "Pomo\u0107"},
    });
    return true;
  }();
  (void)registered;
}

QString HelpText(int id) {
  RegisterHelpTexts();
  return lang::Text(kForm, id);
}

// A file of the help folder, by its canonical path; empty for anything else (a file outside
// the folder, a missing file, a device, a FIFO or a folder).
QString HelpFolderFile(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
  const QString folder = QFileInfo(HelpFolder()).canonicalFilePath();
  if (file.isEmpty() || folder.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) return {};
  if (!QFileInfo(file).isFile()) return {};  // a FIFO or a device is no regular file
  return file;
}

// A file of the help folder (HelpFolderFile), whole and of at most limit bytes; empty when there
// is none, it is larger, or it cannot be read.
QByteArray ReadHelpFile(const QString& file, qint64 limit) {
  QByteArray bytes;
  if (!file.isEmpty()) qfile::ReadRegularFile(file, limit, &bytes);
  return bytes;
}

// A browser confined to the help folder: links outside it open with the desktop's handler;
// pages and pictures are read only from regular files of the folder, within the limits.
class THelpBrowser : public QTextBrowser {
 public:
  explicit THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Follow(url); });
  }
  void Follow(const QUrl& url) {
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
        url.scheme() == QLatin1String("mailto")) {
      shell::OpenUrl(url.toString());
      return;
    }
    const QUrl resolved = source().resolved(url);
    if (HelpFolderFile(resolved).isEmpty()) return;
    setSource(resolved);
  }
  QVariant loadResource(int type, const QUrl& name) override {
    // Never null: a null answer would let the document read the name by itself.
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    const QString file = HelpFolderFile(url.scheme().isEmpty() ? QUrl::fromLocalFile(url.path()) : url);
    const qint64 limit = type == QTextDocument::HtmlResource ? kMaxHelpPageBytes : kMaxHelpResourceBytes;
    const QByteArray bytes = ReadHelpFile(file, limit);
    const bool ok = !bytes.isEmpty();
    switch (type) {
      case QTextDocument::HtmlResource:
        if (ok && HelpPageWithinLimits(bytes)) return QString::fromUtf8(bytes);
        return QStringLiteral("<html><body><p>%1</p></body></html>").arg(HelpText(IDS_Refused).toHtmlEscaped());
      case QTextDocument::ImageResource:
        if (ok) return bytes;
        {
          QImage none(1, 1, QImage::Format_ARGB32);
          none.fill(Qt::transparent);
          return none;
        }
      case QTextDocument::StyleSheetResource:
        return ok ? QString::fromUtf8(bytes) + DarkCompanion(file) : QStringLiteral(" ");
      default:
        return ok ? QString::fromUtf8(bytes) : QStringLiteral(" ");
    }
  }

 protected:
  void changeEvent(QEvent* event) override {
    // The page is read again in the colours of the new surface.
    if (event->type() == QEvent::PaletteChange && !source().isEmpty()) reload();
    QTextBrowser::changeEvent(event);
  }

 private:
  // On a dark surface a style sheet "name.css" is followed by "name-dark.css" of the same
  // folder, which gives the colours that read on it.
  QString DarkCompanion(const QString& file) const {
    if (palette().color(QPalette::Base).lightness() >= 128) return {};
    const QFileInfo sheet(file);
    const QString companion =
        HelpFolderFile(QUrl::fromLocalFile(sheet.absolutePath() + QLatin1Char('/') + sheet.completeBaseName() +
                                           QStringLiteral("-dark.css")));
    const QByteArray bytes = ReadHelpFile(companion, kMaxHelpResourceBytes);
    return bytes.isEmpty() ? QString() : QLatin1Char('\n') + QString::fromUtf8(bytes);
  }
};

class THelpWindow : public QWidget {
 public:
  THelpWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(kForm);
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window never keeps the program running once its windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    Browser = new THelpBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    const auto button = [this](const char* name, QStyle::StandardPixmap icon) {
      auto* b = new QToolButton(this);
      b->setObjectName(QString::fromLatin1(name));
      b->setIcon(style()->standardIcon(icon));
      return b;
    };
    Back = button("btnBack", QStyle::SP_ArrowBack);
    Forward = button("btnForward", QStyle::SP_ArrowForward);
    Home = button("btnContents", QStyle::SP_DirHomeIcon);
    connect(Back, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(Forward, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(Home, &QToolButton::clicked, this, [this] { Open(0); });
    connect(Browser, &QTextBrowser::backwardAvailable, Back, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, Forward, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] { ApplyTitle(); });
    Back->setEnabled(false);
    Forward->setEnabled(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Back);
    bar->addWidget(Forward);
    bar->addWidget(Home);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Browser, 1);
    ApplyTexts();
    resize(720, 560);
  }
  void Open(int context) {
    const QString page = PageForContext(context);
    QUrl url = QUrl::fromLocalFile(page.section(QLatin1Char('#'), 0, 0));
    if (page.contains(QLatin1Char('#'))) url.setFragment(page.section(QLatin1Char('#'), 1));
    Browser->setSource(url);
  }

  // The help window belongs to the modal window it was asked from, so that it takes input while
  // that window is open; when that window goes, the help window stays open on its own.
  void AttachTo(QWidget* owner) {
    if (owner == this || owner == parentWidget()) return;
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    const bool shown = isVisible();
    const QRect frame = geometry();
    setParent(owner, Qt::Window);
    if (owner) owner->installEventFilter(this);
    if (shown) {
      setGeometry(frame);
      show();
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Hide) AttachTo(OpenModalAbove(parentWidget()));
    return QWidget::eventFilter(watched, event);
  }

  THelpBrowser* Browser;
  bool Closed = false;  // closed: deleted once the event loop runs again

 protected:
  void closeEvent(QCloseEvent* event) override {
    Closed = true;
    QWidget::closeEvent(event);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::LanguageChange) ApplyTexts();
    QWidget::changeEvent(event);
  }

 private:
  // The nearest modal window still shown among the windows that own w; nullptr when none.
  static QWidget* OpenModalAbove(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
      if (p->isWindow() && p->isVisible() && p->windowModality() != Qt::NonModal) return p;
    return nullptr;
  }
  void ApplyTexts() {
    const std::pair<QToolButton*, int> buttons[] = {{Back, IDS_Back}, {Forward, IDS_Forward}, {Home, IDS_Contents}};
    for (const auto& [b, id] : buttons) {
      b->setText(HelpText(id));
      b->setToolTip(HelpText(id));
    }
    ApplyTitle();
  }
  void ApplyTitle() {
    const QString title = Browser->documentTitle();
    setWindowTitle(title.isEmpty() ? HelpText(IDS_Title) : title);
  }
  QToolButton* Back;
  QToolButton* Forward;
  QToolButton* Home;
};

QPointer<THelpWindow> gWindow;

}  // namespace

bool HelpPageWithinLimits(const QByteArray& page) {
  return html::PageWithinLimits(page, kMaxHelpPageBytes);
}

QString HelpFolder() { return shell::ProgramFolder() + QStringLiteral("help/"); }
QMap<int, QString> ContextPages(const QString& folder) {
  QMap<int, QString> pages;
  QFile file(folder + QStringLiteral("contexts.txt"));
  if (!file.open(QIODevice::ReadOnly) || file.size() > 256 * 1024) return pages;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    // A comment starts with '#' at the line's start or after a blank; "page#name" names a
    // section of a page.
    QString line = QString::fromUtf8(raw);
    static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
    line.remove(comment);
    line = line.trimmed();
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const int context = parts.value(0).toInt(&ok);
    const QString page = parts.value(1);
    // A page is a plain file name of the help folder.
    if (parts.size() != 2 || !ok || page.contains(QLatin1Char('/')) ||
        page.contains(QLatin1Char('\\')) || page.startsWith(QLatin1Char('.')))
      continue;
    pages.insert(context, page);
  }
  return pages;
}

QString PageForContext(int context, const QString& folder) {
  static QMap<QString, QMap<int, QString>> kept;
  if (!kept.contains(folder)) kept.insert(folder, ContextPages(folder));
  const QString page = kept.value(folder).value(context);
  if (context != 0 && !page.isEmpty() && QFileInfo::exists(folder + page.section(QLatin1Char('#'), 0, 0)))
    return folder + page;
  return folder + QStringLiteral("index.html");
}

void ShowHelp(int context) {
  if (gHook) {
    gHook(context);
    return;
  }
  if (!gWindow || gWindow->Closed) gWindow = new THelpWindow;
  gWindow->AttachTo(QApplication::activeModalWidget());
  gWindow->Open(context);
  gWindow->show();
  gWindow->raise();
  gWindow->activateWindow();
}

QWidget* HelpWindow() { return gWindow && !gWindow->Closed ? gWindow : nullptr; }

void CloseHelp() {
  if (gWindow) gWindow->close();
}

QString ShownPage() {
  if (!HelpWindow()) return {};
  const QUrl source = gWindow->Browser->source();
  const QString file = QFileInfo(source.toLocalFile()).fileName();
  return source.hasFragment() ? file + QLatin1Char('#') + source.fragment() : file;
}

void SetHelpHook(void (*hook)(int)) { gHook = hook; }

}  // namespace help
