// A mission world with the resource engine, recording services and an
// archive of world tables, for the tests of the world's data.
#pragma once

#include "engine/mem_res/name_checksum.h"
#include "engine/sound/sound_system.h"
#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"
#include "support/fatal_expect.h"
#include "support/recording_world.h"
#include "support/resource_fixture.h"
#include "support/world_tables_writer.h"
#include "world/core/mission_world.h"
#include "world/data/game_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace worldtest {

// A shared-data manager that records what it is asked to load.
class RecordingManager : public SharedManager {
public:
    struct Load {
        std::string name;
        uint32_t argument;
    };
    std::vector<Load> loads;
    ~RecordingManager() override { FreeEveryItemData(); }
    uint32_t Load(const char* name, void* record, uint32_t argument) override
    {
        loads.push_back({name, argument});
        *static_cast<int32_t*>(record) = 1;
        return 16;
    }
    void FreeData(void*) override {}
    uint32_t RecordSize() const override { return 4; }
};

class WorldDataTest : public ::testing::Test {
protected:
    ~WorldDataTest() override
    {
        if (soundSystem_) delete soundSystem_;
    }
    // The game's sound system, with or without digital sound.
    void MakeGameSound(bool digital)
    {
        platform::SetHeadless(true);
        platform::SetHeadlessAudioAvailable(true);
        config_.assign(128, 0);
        soundSystem_ = CreateSoundSystem(config_.data(), nullptr, digital ? SOUND_DIGITAL : 0, &soundResult_);
    }
    void Open(vorn::test::ArchiveWriter archive) { resources.Open(archive, "t" + std::to_string(archives_++) + ".rta"); }
    void OpenTables(const WorldTablesSpec& spec = {}, vorn::test::ArchiveWriter extra = {})
    {
        AddWorldTables(extra, spec);
        Open(extra);
    }
    bool Cached(int32_t type, const char* name)
    {
        SharedManager* m = FindSharedManager(type);
        return m && m->FindItem(Crc32PaddedName(name, 32)) != nullptr;
    }

    vorn::test::ResourceEngine resources;
    ScopedMissionWorld world;
    ScopedWorldServices services;
    SoundSystem* soundSystem_ = nullptr;
    std::vector<uint8_t> config_;
    int32_t soundResult_ = 0;
    int archives_ = 0;
};

} // namespace worldtest
