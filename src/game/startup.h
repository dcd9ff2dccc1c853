// The first steps of the game's start-up, before any engine service runs:
// the memory pool, the argument list, the default pilot and the text table,
// the configuration and its pilot, the options, and the data location.
#pragma once

// Each step returns 0 when the game goes on, else the exit code the program
// ends with (its message box already shown and the memory pool off).
int StartupPoolAndArguments(int argc, const char* const* argv);  // steps 1 and 2
int StartupPilotAndTexts();                                       // step 3
int StartupConfiguration();                                       // step 4
int StartupOptions();                                             // step 5
int StartupDataLocation();                                        // step 6

// Steps 1 to 6 in order; 0 when all of them went through.
int RunStartupSteps(int argc, const char* const* argv);

// Clears the state of every start-up record (tests).
void ResetStartupState();
