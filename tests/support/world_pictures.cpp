/*
 * Keeps one picture manager in the world's own storage, so the first call registers it and later
 * calls return at once.
 */
#include "support/world_pictures.h"

#include "engine/mem_res/shared_data.h"
#include "engine/vss/shared_rtimep.h"
#include "support/fixture_world.h"

#include <memory>

namespace worldtest {
namespace {

struct RuntimePictures {
    std::unique_ptr<SharedRTimeP> manager;
    ~RuntimePictures()
    {
        if (!manager) return;
        // Both calls run before the member is destroyed, so the manager is still alive while the
        // cache is purged.
        PurgeSharedCache(kPurgeEverything);
        UnregisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP));
    }
};

} // namespace

void UseRuntimePictures(FixtureWorld& fixture)
{
    RuntimePictures& pictures = fixture.world().Get<RuntimePictures>();
    if (pictures.manager) return;
    pictures.manager = std::make_unique<SharedRTimeP>();
    RegisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP), pictures.manager.get());
}

} // namespace worldtest
