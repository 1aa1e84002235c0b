#pragma once
// One declaration for the actions of every form. A form lists its actions as rows (name,
// caption's text number, keys, icon, tag, checkable, handler) and makes them with
// CreateActions: one QAction per row, its object name the action's name, its caption from the
// form's text table, its handler a member function of the form or a lambda taking the form and
// the sending action. A row without a handler is a command still to come: it is made disabled.
// A misspelt handler does not compile.
#include <QAction>
#include <QList>
#include <QString>
#include <concepts>
#include <functional>
#include <utility>

// What carries out one action of Form: a member function (with or without the sending action)
// or anything callable with (Form&, QAction*). Empty: the action is still to come.
template <class Form>
class TActionHandler {
 public:
  TActionHandler() = default;
  TActionHandler(std::nullptr_t) {}
  TActionHandler(void (Form::*method)()) {
    if (method) FCall = [method](Form& f, QAction*) { (f.*method)(); };
  }
  TActionHandler(void (Form::*method)(QAction*)) {
    if (method) FCall = [method](Form& f, QAction* a) { (f.*method)(a); };
  }
  template <class F>
    requires std::invocable<F, Form&, QAction*> && (!std::same_as<std::decay_t<F>, TActionHandler>)
  TActionHandler(F call) : FCall(std::move(call)) {}

  explicit operator bool() const { return bool(FCall); }
  void operator()(Form& form, QAction* sender) const { FCall(form, sender); }

 private:
  std::function<void(Form&, QAction*)> FCall;
};

// The part of a row that does not depend on the form.
struct TActionSpec {
  const char* name;             // the QAction's object name
  int textId;                   // its caption in the form's text table
  const char* key = nullptr;    // portable key text ("Ctrl+N"), or nullptr
  const char* key2 = nullptr;   // a second key, or nullptr
  const char* icon = nullptr;   // icon theme name, or nullptr
  int tag = 0;                  // the "Tag" property handlers read
  bool checkable = false;
  int hintId = 0;               // the tool tip's text number; 0: the caption without '&'
};

template <class Form>
struct TActionRow {
  TActionSpec spec;
  TActionHandler<Form> execute;
};

// How a form's actions are made.
struct TActionOptions {
  QString textForm;             // the form whose text table holds the captions
  bool widgetShortcuts = false; // keys work only while the focus is inside the owner widget
  bool addToOwner = true;       // added to the owner widget (when it is one), so its keys work
};

namespace actions {

// One QAction of a row as a child of owner: object name, caption, tool and status tip, keys,
// icon, tag, checkable. Its text table and number are kept on it for TranslateActions.
QAction* NewAction(QObject* owner, const TActionSpec& spec, const TActionOptions& options);
// Captions and tips again from the texts of the current language.
void TranslateActions(const QList<QAction*>& list);
// The action of that object name in list; nullptr when none.
QAction* Find(const QList<QAction*>& list, const QString& name);
QAction* Find(const QList<QAction*>& list, const char* name);

}  // namespace actions

// Makes one action per row, in row order, as children of owner; each row with a handler calls
// it on form when triggered (form may be null: the actions are then made but not connected);
// a row without a handler is disabled.
template <class Form, class Rows>
QList<QAction*> CreateActions(Form* form, QObject* owner, const Rows& rows,
                              const TActionOptions& options) {
  QList<QAction*> made;
  for (const TActionRow<Form>& row : rows) {
    QAction* a = actions::NewAction(owner, row.spec, options);
    if (!row.execute) {
      a->setEnabled(false);
    } else if (form) {
      QObject::connect(a, &QAction::triggered, owner,
                       [form, a, call = row.execute] { call(*form, a); });
    }
    made << a;
  }
  return made;
}
