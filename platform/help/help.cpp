#include "platform/help/help.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/shell/folders.h"

namespace help {
namespace {

void (*gHook)(int) = nullptr;

// A browser confined to the help folder: links outside it open with the desktop's handler.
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
    const QString file = QFileInfo(resolved.toLocalFile()).canonicalFilePath();
    const QString folder = QFileInfo(HelpFolder()).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) return;
    setSource(resolved);
  }
  QVariant loadResource(int type, const QUrl& name) override {
    // Only files of the help folder are read.
    const QString file = QFileInfo(name.toLocalFile()).canonicalFilePath();
    const QString folder = QFileInfo(HelpFolder()).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) return {};
    return QTextBrowser::loadResource(type, name);
  }
};

class THelpWindow : public QWidget {
 public:
  THelpWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    Browser = new THelpBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    const auto button = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
      auto* b = new QToolButton(this);
      b->setObjectName(QString::fromLatin1(name));
      b->setText(text);
      b->setToolTip(text);
      b->setIcon(style()->standardIcon(icon));
      return b;
    };
    QToolButton* back = button("btnBack", tr("Back"), QStyle::SP_ArrowBack);
    QToolButton* forward = button("btnForward", tr("Forward"), QStyle::SP_ArrowForward);
    QToolButton* home = button("btnContents", tr("Contents"), QStyle::SP_DirHomeIcon);
    connect(back, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { Open(0); });
    connect(Browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(Browser->documentTitle()); });
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(home);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Browser, 1);
    resize(720, 560);
  }
  void Open(int context) {
    Browser->setSource(QUrl::fromLocalFile(PageForContext(context)));
  }
  THelpBrowser* Browser;
};

QPointer<THelpWindow> gWindow;

}  // namespace

QString HelpFolder() { return shell::ProgramFolder() + QStringLiteral("help/"); }

QMap<int, QString> ContextPages(const QString& folder) {
  QMap<int, QString> pages;
  QFile file(folder + QStringLiteral("contexts.txt"));
  if (!file.open(QIODevice::ReadOnly) || file.size() > 256 * 1024) return pages;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).section(QLatin1Char('#'), 0, 0).trimmed();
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
  if (context != 0 && !page.isEmpty() && QFileInfo::exists(folder + page)) return folder + page;
  return folder + QStringLiteral("index.html");
}

void ShowHelp(int context) {
  if (gHook) {
    gHook(context);
    return;
  }
  if (!gWindow) gWindow = new THelpWindow;
  gWindow->Open(context);
  gWindow->show();
  gWindow->raise();
  gWindow->activateWindow();
}

QWidget* HelpWindow() { return gWindow; }

QString ShownPage() {
  return gWindow ? QFileInfo(gWindow->Browser->source().toLocalFile()).fileName() : QString();
}

void SetHelpHook(void (*hook)(int)) { gHook = hook; }

}  // namespace help
