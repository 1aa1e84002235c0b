#pragma once
// The program's main routine: the uninstaller switch, the splash, the main window with the
// design the command line names, and the event loop.
int RunQuillora(int argc, char** argv);

// What every start sets up on the desktop before the first window: the icon theme the commands
// take their icons from, and the design files' association (rewritten only when changed).
void SetUpDesktop();
