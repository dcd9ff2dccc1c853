// Recording fakes of what the world asks of the layers above it: a status
// bar that logs every call and services with a settable map name, text
// table and a count of objective recomputes; ScopedWorldServices installs
// them for a scope.
#pragma once

#include "world/core/world_services.h"

#include <map>
#include <string>
#include <vector>

namespace worldtest {

class RecordingStatusBar : public VStatusBar {
public:
    // One line per call: "AddMessage <text>|<second>|<duration>|<kind>", ...
    std::vector<std::string> log;
    int32_t nextMarker = 0;
    int32_t markerCapacity = 64;

    void AddMessage(VOSObject* owner, const char* secondText, const char* text, int32_t duration,
                    int32_t kind) override;
    void AddMessageId(VOSObject* owner, int32_t textId, int32_t duration, int32_t kind, int32_t argument) override;
    void AddDamageFlash(int32_t level) override;
    int32_t UpdateMapMarker(int32_t kind, int32_t x, int32_t y) override;
    void RemoveMapMarker(int32_t index) override;
    void MoveMapMarker(int32_t index, int32_t x, int32_t y) override;
    int32_t ticks = 0;
    void Tick() override { ++ticks; }
};

class RecordingWorldServices : public WorldServices {
public:
    std::string mapName = "TESTMAP";
    std::map<int32_t, std::string> texts{{69, "RUS"}};
    int objectiveRecomputes = 0;
    std::vector<int32_t> mapNameRequests;

    const char* GetMissionMapName(int32_t missionId) override;
    const char* GetTextString(int32_t number) override;
    void UpdateObjectiveIndex() override { ++objectiveRecomputes; }
};

// Installs services (a RecordingWorldServices of its own unless given) for
// the scope.
class ScopedWorldServices {
public:
    explicit ScopedWorldServices(WorldServices* services = nullptr)
        : previous_(InstallWorldServices(services ? services : &own_))
    {
    }
    ~ScopedWorldServices() { InstallWorldServices(previous_); }
    ScopedWorldServices(const ScopedWorldServices&) = delete;
    ScopedWorldServices& operator=(const ScopedWorldServices&) = delete;
    RecordingWorldServices& own() { return own_; }

private:
    RecordingWorldServices own_;
    WorldServices* previous_;
};

} // namespace worldtest
