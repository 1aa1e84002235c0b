#pragma once
// The program's main routine: the uninstaller switch, the splash, the main window with the
// design the command line names, and the event loop.
int RunQuillora(int argc, char** argv);
