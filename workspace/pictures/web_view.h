#pragma once
// The view of the image browser's web tab. The program has no embedded web engine: the default
// view shows the address and opens it in the desktop's web browser when the user asks for it.
// Tests put their own view in its place.
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

class TWebView {
 public:
  virtual ~TWebView() = default;
  // The widget shown in the tab (owned by the view until the tab takes it as a child).
  virtual QWidget* Widget() = 0;
  // Goes to url. interactive: the user asked for it (the desktop view then opens the browser);
  // false when the tab only shows where it stands (at start).
  virtual void Navigate(const QUrl& url, bool interactive) = 0;
  // Steps through the view's own history; false when there is no step to take.
  virtual bool Back() = 0;
  virtual bool Forward() = 0;
  virtual void Refresh() = 0;
  virtual QUrl CurrentUrl() const = 0;
  // Whether pages are shown inside the view (Back, Forward and Refresh step through them);
  // false for a view that only hands addresses to another program.
  virtual bool ShowsPages() const { return true; }
  // Called after every completed navigation with the view's address.
  std::function<void(const QUrl&)> OnNavigateComplete;
};

// Opens addresses in the desktop's browser (about:blank is only shown) and keeps its own
// back and forward list.
class TDesktopWebView : public TWebView {
 public:
  explicit TDesktopWebView(QWidget* parent = nullptr);
  ~TDesktopWebView() override;
  QWidget* Widget() override;
  void Navigate(const QUrl& url, bool interactive) override;
  bool Back() override;
  bool Forward() override;
  void Refresh() override;
  QUrl CurrentUrl() const override;
  bool ShowsPages() const override { return false; }
  // What opens an address (tests replace it); the default is the desktop's opener.
  std::function<bool(const QUrl&)> Opener;

 private:
  void Show(bool open);
  QWidget* widget_;
  QLabel* address_;
  QList<QUrl> history_;
  int index_ = -1;
};
