#pragma once
// Answers the program's message dialog and file choosers in place of the user. Each helper
// fails the test in its destructor when the windows it expected never came, so a test never
// passes because a question silently did not appear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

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

// Answers the file choosers with the given names (an empty name is a cancel) and, when given,
// the filters the user took (by their place in the chooser's list), one per name.
class ScopedFileAnswers : public dialogs::TChooser {
 public:
  explicit ScopedFileAnswers(std::deque<QString> names, std::deque<int> filters = {})
      : names_(std::move(names)), filters_(std::move(filters)), expected_(names_.size()) {
    previous_ = dialogs::SetChooser(this);
  }
  ~ScopedFileAnswers() override {
    dialogs::SetChooser(previous_);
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
    if (names_.empty()) {
      ADD_FAILURE() << "unexpected file chooser: " << c.caption.toStdString();
      return {};
    }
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
  dialogs::TChooser* previous_ = nullptr;
};

// A child of form by object name; fails the test when there is none.
template <class T>
T* FindChild(QWidget* form, const char* name) {
  T* w = form->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Answers the modal window of class T that the code under test opens next: answer runs on it
// once the window's loop has started (it must close the window). Fails the test when no such
// window came by the time the helper ends.
template <class T>
class ScopedModalAnswer {
 public:
  explicit ScopedModalAnswer(std::function<void(T&)> answer, const char* what = "modal window")
      : answer_(std::move(answer)), what_(what) {
    QTimer::singleShot(0, &context_, [this] {
      auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!window) return;
      seen = true;
      answer_(*window);
    });
  }
  ~ScopedModalAnswer() { EXPECT_TRUE(seen) << "no " << what_ << " came"; }
  ScopedModalAnswer(const ScopedModalAnswer&) = delete;
  ScopedModalAnswer& operator=(const ScopedModalAnswer&) = delete;

  bool seen = false;

 private:
  std::function<void(T&)> answer_;
  const char* what_;
  QObject context_;  // the pending answer goes with the helper
};

}  // namespace testsupport
