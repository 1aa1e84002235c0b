#pragma once
// The main window's commands as one table of action rows (controls/action_rows.h): each row is
// one QAction (its object name is the command's name), its caption's text number in the main
// window's texts, its keys, its tag and its handler, a member function of the main window.
// The document's own commands come from the document window's rows (doc_actions.h); here their
// handler hands the command to the active document's action of the same name.
#include <QList>
#include <QString>

#include "controls/action_rows.h"
#include "workspace/main/main_texts.h"

class QAction;
class QObject;
class TfrmVeltraneMain;

// Who carries a command out.
enum class TCommandRoute {
  Main,     // a handler of the main window
  Forward,  // the document window's command of the same name (the active document)
  Later,    // present, carried out by a part of the program still to come (disabled)
};

// The two command lists of the main window.
enum class TCommandList { Main, Doc };

struct TCommandDef : TActionRow<TfrmVeltraneMain> {
  TCommandList list;
  TCommandRoute route;
  bool hidden;

  TCommandRoute Route() const { return route; }
};

// Every command, ActionsMain first, then ActionsDoc.
const QList<TCommandDef>& CommandTable();
// The row of a name; nullptr when the table has none.
const TCommandDef* FindCommand(const QString& name);

// Creates one QAction per table row as children of owner (object name = the command's name,
// caption and shortcuts set, disabled when it has no handler yet), connected to window's
// handlers (window null: not connected). Returns them in table order.
QList<QAction*> CreateCommandActions(QObject* owner, TfrmVeltraneMain* window = nullptr);
