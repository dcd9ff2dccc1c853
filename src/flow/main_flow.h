// `GameMain`: the game's main routine, run on the game thread.
#pragma once

// Runs the whole game with the command-line words (entry 0 the program name);
// returns the program's exit code: 1 when the start-up ends the game (no
// configuration, "-?", no game CD), else 0.
int GameMain(int argc, const char* const* argv);
