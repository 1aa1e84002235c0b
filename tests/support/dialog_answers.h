#pragma once
// Answers the program's message dialog, choosers and modal windows in place of the user.
// Each helper fails the test in its destructor when the windows it expected never came, so a
// test never passes because a question silently did not appear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/dialogs/message_dlg.h"

namespace testsupport {

// Answers the next messages in order with the given results; every message seen is kept.
class ScopedMessageAnswers {
 public:
  explicit ScopedMessageAnswers(std::deque<int> answers, bool allowMore = false)
      : answers_(std::move(answers)), expected_(answers_.size()), allowMore_(allowMore) {
    previous_ = dialogs::SetMessageHook([this](const QString& text, dialogs::TMsgDlgType type, int) {
      texts.push_back(text);
      types.push_back(type);
      if (whenAsked) whenAsked(text);
      if (answers_.empty()) {
        if (!allowMore_) ADD_FAILURE() << "unexpected message: " << text.toStdString();
        return int(dialogs::mrCancel);
      }
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }
  ~ScopedMessageAnswers() {
    dialogs::SetMessageHook(std::move(previous_));
    EXPECT_GE(texts.size(), expected_) << "a message the test answers never came";
  }
  ScopedMessageAnswers(const ScopedMessageAnswers&) = delete;
  ScopedMessageAnswers& operator=(const ScopedMessageAnswers&) = delete;

  std::vector<QString> texts;
  std::vector<dialogs::TMsgDlgType> types;
  // Runs as each message is shown, before it is answered: what the test checks of the
  // windows around the message.
  std::function<void(const QString& text)> whenAsked;

 private:
  std::deque<int> answers_;
  size_t expected_;
  bool allowMore_;
  dialogs::MessageHook previous_;
};

// A chooser installed for the lifetime of a test helper: every kind of choice it does not answer
// itself goes to the chooser installed before it (another helper), and fails the test when there
// is none, so no test ever waits on a real chooser it did not ask for.
class ScopedChooser : public dialogs::TChooser {
 public:
  ScopedChooser() : previous_(dialogs::SetChooser(this)) {}
  ~ScopedChooser() override { dialogs::SetChooser(previous_); }
  ScopedChooser(const ScopedChooser&) = delete;
  ScopedChooser& operator=(const ScopedChooser&) = delete;

  QString OpenFile(QWidget* parent, dialogs::FileChoice& c) override {
    return previous_ ? previous_->OpenFile(parent, c) : Unexpected<QString>("file chooser", c.caption);
  }
  QStringList OpenFiles(QWidget* parent, dialogs::FileChoice& c) override {
    return previous_ ? previous_->OpenFiles(parent, c) : Unexpected<QStringList>("file chooser", c.caption);
  }
  QString SaveFile(QWidget* parent, dialogs::FileChoice& c) override {
    return previous_ ? previous_->SaveFile(parent, c) : Unexpected<QString>("file chooser", c.caption);
  }
  QString Folder(QWidget* parent, const QString& caption, const QString& start) override {
    return previous_ ? previous_->Folder(parent, caption, start) : Unexpected<QString>("folder chooser", caption);
  }
  std::optional<QColor> Color(QWidget* parent, const QColor& start) override {
    return previous_ ? previous_->Color(parent, start)
                     : Unexpected<std::optional<QColor>>("colour chooser", start.name());
  }
  std::optional<QFont> Font(QWidget* parent, const QFont& start) override {
    return previous_ ? previous_->Font(parent, start)
                     : Unexpected<std::optional<QFont>>("font chooser", start.family());
  }
  std::optional<QString> Text(QWidget* parent, const QString& title, const QString& prompt,
                              const QString& value) override {
    return previous_ ? previous_->Text(parent, title, prompt, value)
                     : Unexpected<std::optional<QString>>("text prompt", title);
  }

 protected:
  template <class R>
  static R Unexpected(const char* what, const QString& detail) {
    ADD_FAILURE() << "unexpected " << what << ": " << detail.toStdString();
    return R{};
  }

 private:
  dialogs::TChooser* previous_ = nullptr;
};

// Answers the file choosers with the given names (an empty name is a cancel) and, when given,
// the filters the user took (by their place in the chooser's list), one per name.
class ScopedFileAnswers : public ScopedChooser {
 public:
  explicit ScopedFileAnswers(std::deque<QString> names, std::deque<int> filters = {})
      : names_(std::move(names)), filters_(std::move(filters)), expected_(names_.size()) {}
  ~ScopedFileAnswers() override {
    EXPECT_GE(asked, expected_) << "a file chooser the test answers never came";
  }
  QString OpenFile(QWidget*, dialogs::FileChoice& c) override { return Next(c); }
  QStringList OpenFiles(QWidget*, dialogs::FileChoice& c) override {
    const QString name = Next(c);
    return name.isEmpty() ? QStringList() : QStringList{name};
  }
  QString SaveFile(QWidget*, dialogs::FileChoice& c) override { return Next(c); }
  QString Folder(QWidget*, const QString& caption, const QString&) override {
    dialogs::FileChoice c;
    c.caption = caption;
    return Next(c);
  }

  size_t asked = 0;
  std::vector<dialogs::FileChoice> choices;

 private:
  QString Next(dialogs::FileChoice& c) {
    ++asked;
    choices.push_back(c);
    if (names_.empty()) return Unexpected<QString>("file chooser", c.caption);
    QString name = names_.front();
    names_.pop_front();
    if (!filters_.empty()) {
      c.filterIndex = filters_.front();
      filters_.pop_front();
    }
    return name;
  }
  std::deque<QString> names_;
  std::deque<int> filters_;
  size_t expected_;
};

// What the user answers to the colour choosers, the font choosers and the one-line text
// prompts, each kind in order; nothing (std::nullopt) is a cancel.
struct ChoiceAnswers {
  std::deque<std::optional<QColor>> colors = {};
  std::deque<std::optional<QFont>> fonts = {};
  std::deque<std::optional<QString>> texts = {};
};

// Answers the colour, font and text choosers in place of the user, keeping what each was
// started on. Fails the test for a chooser it has no answer left for, and in its destructor
// when an answer was never asked for. File choosers go to the helper made before it.
class ScopedChoiceAnswers : public ScopedChooser {
 public:
  explicit ScopedChoiceAnswers(ChoiceAnswers answers) : answers_(std::move(answers)) {}
  ~ScopedChoiceAnswers() override {
    EXPECT_TRUE(answers_.colors.empty()) << answers_.colors.size() << " colour chooser(s) the test answers never came";
    EXPECT_TRUE(answers_.fonts.empty()) << answers_.fonts.size() << " font chooser(s) the test answers never came";
    EXPECT_TRUE(answers_.texts.empty()) << answers_.texts.size() << " text prompt(s) the test answers never came";
  }

  std::optional<QColor> Color(QWidget*, const QColor& start) override {
    colorStarts.push_back(start);
    return Next(answers_.colors, "colour chooser", start.name());
  }
  std::optional<QFont> Font(QWidget*, const QFont& start) override {
    fontStarts.push_back(start);
    return Next(answers_.fonts, "font chooser", start.family());
  }
  std::optional<QString> Text(QWidget*, const QString& title, const QString& prompt,
                              const QString& value) override {
    textPrompts.push_back({title, prompt, value});
    return Next(answers_.texts, "text prompt", title);
  }

  struct TextPrompt {
    QString title, prompt, value;
  };
  std::vector<QColor> colorStarts;
  std::vector<QFont> fontStarts;
  std::vector<TextPrompt> textPrompts;

 private:
  template <class V>
  static std::optional<V> Next(std::deque<std::optional<V>>& answers, const char* what, const QString& detail) {
    if (answers.empty()) return Unexpected<std::optional<V>>(what, detail);
    std::optional<V> answer;
    answer.swap(answers.front());
    answers.pop_front();
    return answer;
  }
  ChoiceAnswers answers_;
};

// Answers the modal windows of class T that the code under test opens, in order: each answer
// runs on its window once the window's loop has started and answers the result the helper
// closes the window with (done(), unless the answer closed it already), or a negative number
// when it closed the window itself. The helper looks again and again until its window exists,
// so a window that opens late (after a chooser, a nested window or work) is still answered; a
// window already open when the helper was made is never taken for it. Given ready, it answers a
// window only once ready(window) holds (a window that works by itself first, as a lookup does).
// Fails the test when fewer windows came than answers given, and, for a helper given no answers,
// when any window of class T came.
template <class T>
class ScopedModalAnswers {
 public:
  using ResultAnswer = std::function<int(T&)>;
  using Ready = std::function<bool(T&)>;

  explicit ScopedModalAnswers(std::vector<ResultAnswer> answers, const char* what = "modal window",
                              Ready ready = {})
      : answers_(answers.begin(), answers.end()), expected_(answers_.size()), what_(what),
        ready_(std::move(ready)) {
    Arm();
  }
  ScopedModalAnswers(const ScopedModalAnswers&) = delete;
  ScopedModalAnswers& operator=(const ScopedModalAnswers&) = delete;
  ~ScopedModalAnswers() {
    timer_.stop();
    EXPECT_GE(shown, expected_) << "a " << what_ << " the test answers never came";
  }

  size_t shown = 0;

 private:
  void Arm() {
    before_ = QApplication::activeModalWidget();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Look(); });
    timer_.start();
  }
  void Look() {
    QWidget* active = QApplication::activeModalWidget();
    auto* window = qobject_cast<T*>(active);
    if (!window || active == before_ || answered_.contains(active) || !window->isVisible()) return;
    if (ready_ && !answers_.empty() && !ready_(*window)) return;
    answered_.push_back(active);
    ++shown;
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected " << what_ << ": " << active->objectName().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(active)) dialog->reject();
      else active->close();
      return;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    if (answers_.empty() && expected_ > 0) timer_.stop();
    const QPointer<QWidget> guard(active);
    const int result = answer(*window);
    if (!guard || !guard->isVisible()) return;
    auto* dialog = qobject_cast<QDialog*>(guard.data());
    if (result >= 0 && dialog) dialog->done(result);
    // An answer stopped by a failed assertion never closes its window: it is closed here, so
    // that the test ends with the failure instead of waiting for ever.
    else if (::testing::Test::HasFatalFailure()) dialog ? dialog->reject() : void(guard->close());
  }

  std::deque<ResultAnswer> answers_;
  size_t expected_;
  const char* what_;
  Ready ready_;
  QPointer<QWidget> before_;
  QList<QPointer<QWidget>> answered_;
  QTimer timer_;  // the pending look goes with the helper
};

// Answers the one modal window of class T that the code under test opens next (see
// ScopedModalAnswers): answer runs on it and closes it, or returns the result it closes with.
template <class T>
class ScopedModalAnswer : public ScopedModalAnswers<T> {
 public:
  template <class F>
  explicit ScopedModalAnswer(F answer, const char* what = "modal window",
                             typename ScopedModalAnswers<T>::Ready ready = {})
      : ScopedModalAnswers<T>(Wrap(std::move(answer)), what, std::move(ready)) {}

 private:
  template <class F>
  static std::vector<std::function<int(T&)>> Wrap(F answer) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, T&>>)
      return {[answer = std::move(answer)](T& window) mutable {
        answer(window);
        return -1;  // the answer closed the window
      }};
    else
      return {std::function<int(T&)>(std::move(answer))};
  }
};

}  // namespace testsupport
