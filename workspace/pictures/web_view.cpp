/*
 * Keeps a list of visited addresses with a current position, shows the current one in a label and
 * hands it to an opener. Navigate, Back, Forward and Refresh settle the position first, then go
 * through Show, which reads the address from it.
 */
#include "workspace/pictures/web_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "controls/themed_controls.h"
#include "platform/shell/folders.h"

TDesktopWebView::TDesktopWebView(QWidget* parent) {
  widget_ = new TmbTBXPanel(parent);
  widget_->setObjectName(QStringLiteral("WebBrowser1"));
  auto* layout = new QVBoxLayout(widget_);
  address_ = new QLabel(widget_);
  address_->setObjectName(QStringLiteral("WebAddress"));
  address_->setWordWrap(true);
  address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  address_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(address_);
  layout->addStretch(1);
  Opener = [](const QUrl& url) { return shell::OpenUrl(url.toString(QUrl::FullyEncoded)); };
}

TDesktopWebView::~TDesktopWebView() {
  if (!widget_->parent()) delete widget_;
}

QWidget* TDesktopWebView::Widget() { return widget_; }

void TDesktopWebView::Show(bool open) {
  const QUrl url = CurrentUrl();
  address_->setText(url.toDisplayString());
  // Other schemes, such as about:blank, are shown and reported but not opened.
  const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
  if (open && web && Opener) Opener(url);
  if (OnNavigateComplete) OnNavigateComplete(url);
}

void TDesktopWebView::Navigate(const QUrl& url, bool interactive) {
  if (!url.isValid()) return;
  while (history_.size() > index_ + 1) history_.removeLast();
  // The entries ahead are gone by now: from A, B, C at B, going to D leaves A, B, D.
  history_ << url;
  if (history_.size() > 100) history_.removeFirst();
  // Set after the trim, so a 101st entry gives index 99, not 100.
  index_ = int(history_.size()) - 1;
  Show(interactive);
}

bool TDesktopWebView::Back() {
  if (index_ <= 0) return false;
  --index_;
  Show(true);
  return true;
}

bool TDesktopWebView::Forward() {
  if (index_ + 1 >= history_.size()) return false;
  ++index_;
  Show(true);
  return true;
}

void TDesktopWebView::Refresh() {
  // The index is -1 until the first valid Navigate.
  if (index_ >= 0) Show(true);
}

QUrl TDesktopWebView::CurrentUrl() const { return index_ >= 0 ? history_[index_] : QUrl(); }
