// vorngame: the game.
#include "engine/shell/shell.h"
#include "flow/flow_services.h"

#include <string>

// Flow services are installed before WinMain runs, and commandLine outlives the call using its
// buffer.
int main(int argc, char** argv)
{
    InstallFlowServices();
    const std::string commandLine = CommandLineFromArguments(argc, argv);
    return WinMain(commandLine.c_str());
}
