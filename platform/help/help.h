#pragma once
// The program's help: HTML pages in the program folder's "help" folder, one per window or
// topic, found by help context number through "help/contexts.txt" (lines "<number> <page>";
// '#' starts a comment). Context 0, or a number without a page, shows the contents page
// "index.html". One help window serves the whole program; it follows links between the pages
// and opens nothing outside the help folder.
#include <QMap>
#include <QString>

class QWidget;

namespace help {

// The help folder (program folder + "help/").
QString HelpFolder();

// The context map of the help folder, read once and kept; damaged lines are skipped.
QMap<int, QString> ContextPages(const QString& folder = HelpFolder());

// The page a context opens: its mapped page when that file exists, else "index.html".
QString PageForContext(int context, const QString& folder = HelpFolder());

// Opens (or raises) the help window at the page of context.
void ShowHelp(int context);

// The open help window, or nullptr (tests).
QWidget* HelpWindow();
// The page the help window shows (tests).
QString ShownPage();

// Replaces the help window (tests): the context is handed to hook instead.
void SetHelpHook(void (*hook)(int context));

}  // namespace help
