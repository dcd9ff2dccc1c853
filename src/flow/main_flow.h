// `GameMain`: the game's main routine, run on the game thread.
#pragma once

// Runs the whole game with the command-line words (entry 0 the program name);
// returns the exit code of the program.
int GameMain(int argc, const char* const* argv);
