// Reads the input as one of the world's table resources, chosen by its first
// byte: object, weapon and OWP parameters, a weapon sound list (for as many
// weapons as the second byte says), the map's shared data, speech lines and
// groups, and the map's object records.
#include "fuzz_common.h"
#include "world/core/mission_world.h"
#include "engine/vos/vos_system.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/data/speech.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    for (int32_t kind = 0; kind < MAP_KIND_COUNT; ++kind)
        SetMapObjectBuilder(kind, [](VOS_System* system, uint8_t*, const ObjectPars*, Soul*) -> VOSObject* {
            return new VObjectL(system);
        });
    // The stand-in objects hold no soul, so none is made for them (the
    // movement data of soul records has its own target).
    SetAISoulMaker(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t kind = data[0] % 8;
    const uint8_t weapons = data[1];
    const std::vector<uint8_t> bytes(data + 2, data + size);
    ScopedMissionWorld world;
    vorn::fuzz::Guarded([&] {
        switch (kind) {
        case 0: {
            std::vector<ObjectPars> out;
            ReadObjectParsTable(bytes, "FUZZ", &out);
            vorn::fuzz::Check(out.size() * 160 + 4 <= bytes.size());
            break;
        }
        case 1: {
            std::vector<WeaponPars> out;
            ReadWeaponParsTable(bytes, "FUZZ", &out);
            vorn::fuzz::Check(out.size() * 72 + 4 <= bytes.size());
            break;
        }
        case 2: {
            std::vector<OWPPars> out;
            ReadOWPParsTable(bytes, "FUZZ", &out);
            break;
        }
        case 3: {
            std::vector<WeaponSoundRec> out;
            ReadWeaponSoundTable(bytes, "FUZZ", weapons, &out);
            for (const WeaponSoundRec& r : out) vorn::fuzz::Check(std::memchr(r.name, 0, sizeof r.name) != nullptr);
            break;
        }
        case 4:
            for (const MapSharedItem& item : ReadMapSharedData(bytes, "FUZZ"))
                vorn::fuzz::Check(item.name.size() < 40);
            break;
        case 5: {
            ReadSpeechTable(bytes, "FUZZ");
            volatile size_t n = std::strlen(GetSpeechEntry(static_cast<int32_t>(weapons)));
            (void)n;
            break;
        }
        case 6: {
            ReadSpeechGroups(bytes, "FUZZ");
            for (int32_t g = -1; g < 300; ++g) {
                int32_t count = 0;
                const int32_t* ids = GetSpeechGroup(g, &count);
                volatile uint32_t sum = 0;
                for (int32_t i = 0; i < count; ++i) sum = sum + static_cast<uint32_t>(ids[i]);
                PickSpeech(g);
            }
            break;
        }
        default: {
            // The records through the factory with a builder for every kind,
            // then every stored template activated.
            VOS_System system(128);
            world->objects = &system;
            world->players.count = 1 + weapons % 4;
            world->bonusFlag = weapons & 1;
            CurrentGameTables().objectsPars.resize(11);
            PlayerSpot spots[kMaxPlayers];
            BuildMapObjectsFrom(bytes, "FUZZ.MapObjects", spots, nullptr);
            std::vector<int32_t> ids;
            const MapTemplateStore& store = CurrentTemplateStore();
            uint32_t position = 0;
            for (uint32_t i = 0; i < store.count && ids.size() < 64; ++i) {
                const int32_t size = RecordWord(store.buffer.data() + position, 4);
                if (!TemplateFits(store, position, size)) break;
                ids.push_back(RecordWord(store.buffer.data() + position + 8, MR_TEMPLATE_ID));
                position += 8 + static_cast<uint32_t>(size);
            }
            for (int32_t id : ids) ActivateMapTemplates(id, weapons & 2, (weapons & 4) ? 0x40000003 : -1);
            vorn::fuzz::Check(CurrentTemplateStore().used <= CurrentTemplateStore().capacity);
            world->objects = nullptr;
            break;
        }
        }
    });
    return 0;
}
