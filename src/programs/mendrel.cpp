// mendrel: the setup utility, run in the game's installation directory.
#include "setup_view/setup_window.h"

int main(int argc, char** argv) { return SetupWinMain(argc, argv); }
