// Module1: the program's start-up.
#pragma once

class frmMain;

namespace Module1 {

// Shows the splash window for about three seconds, then the main window,
// and runs the program until the main window is closed; returns the exit
// code of the event loop.
int Main();

// The main window, while the program runs.
frmMain* MainForm();

}  // namespace Module1
