// The setup dialog as an FLTK window: the controls of setup_layout.h at
// their places, the dialog's logic (setup/setup_dialog.h) behind it, and the
// "Test FX" window. SetupWinMain is the program's main().
#pragma once

// Runs the setup dialog in the working directory (the installation) until it
// ends; returns the program's exit code.
int SetupWinMain(int argc, char** argv);
