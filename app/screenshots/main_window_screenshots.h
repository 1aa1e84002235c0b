#pragma once
// Pictures of the main window for the screenshot program, in folder:
//   main_window_toolbox.png   the whole window made tall enough that the toolbox dock shows uncut;
//   toolbars_<theme>.png       the tool bars with nothing selected (Cut, Copy, Delete disabled),
//                              one per named theme;
//   hint_circled_text_<theme>.png  the window with the themed hint of "Circled Text" shown by
//                              hovering its tool bar button, one per named theme.
// The window's theme and size are restored afterwards. Answers the number of pictures written.
#include <QString>

class TfrmVeltraneMain;

int WriteMainWindowScreenshots(TfrmVeltraneMain& window, const QString& folder);
