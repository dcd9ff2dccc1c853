/*
 * Registers itself for its lifetime and records the calls it gets. Instances must be destroyed in
 * reverse order, since each puts back the services it replaced.
 */
#include "support/fake_engine_services.h"

FakeEngineServices::FakeEngineServices() : previous_(InstallEngineServices(this)) {}

FakeEngineServices::~FakeEngineServices() { InstallEngineServices(previous_); }

int FakeEngineServices::GameMain(int argc, char** argv)
{
    ++gameMainCalls;
    arguments.assign(argv, argv + argc);
    return gameMain ? gameMain(argc, argv) : 0;
}

void FakeEngineServices::CloseFilm(const MissionParams* params, const MissionResult* result)
{
    ++closeFilmCalls;
    closedParams = params;
    closedResult = result;
    if (onCloseFilm) onCloseFilm();
}
