#pragma once
// Answers the program's message dialog and file choosers in place of the user. Each helper
// fails the test in its destructor when the windows it expected never came, so a test never
// passes because a question silently did not appear.
#include <gtest/gtest.h>

#include <deque>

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

 private:
  std::deque<int> answers_;
  size_t expected_;
  bool allowMore_;
  dialogs::MessageHook previous_;
};

// Answers the file choosers with the given names (an empty name is a cancel).
class ScopedFileAnswers : public dialogs::TChooser {
 public:
  explicit ScopedFileAnswers(std::deque<QString> names) : names_(std::move(names)), expected_(names_.size()) {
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
    return name;
  }
  std::deque<QString> names_;
  size_t expected_;
  dialogs::TChooser* previous_ = nullptr;
};

}  // namespace testsupport
