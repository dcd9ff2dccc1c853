// Recording fakes of what the mission's set-up asks of the screens and of the
// players' souls: each call becomes one line of a log. ScopedMissionFakes
// installs both for a scope.
#pragma once

#include "game/mission_services.h"
#include "game/mission_setup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

class RecordingMissionServices : public MissionServices {
public:
    std::vector<std::string> log;
    void ArrangeStatusBar() override { log.push_back("Arrange"); }
    void RequestStatusClock(int32_t on) override { log.push_back("RequestClock " + std::to_string(on)); }
    int32_t ShowHelpTopic(const char* topic, int32_t flag) override
    {
        log.push_back(std::string("ShowTopic ") + (topic ? topic : "(null)") + " " + std::to_string(flag));
        return topic ? 1 : 0;
    }
    void SetHelpViewSize(int32_t x, int32_t y) override
    {
        log.push_back("SetViewSize " + std::to_string(x) + " " + std::to_string(y));
    }
    void OpenGameMenu(int32_t closeAll) override { log.push_back("OpenGameMenu " + std::to_string(closeAll)); }
    void CloseGameMenu() override { log.push_back("CloseGameMenu"); }
    void PlaceGameMenu() override { log.push_back("PlaceGameMenu"); }
};

// Souls are the numbers 1, 2, ... cast to pointers; nothing is owned.
class RecordingPlayerSouls : public PlayerSoulServices {
public:
    std::vector<PlayerSoulRecord> made;
    std::vector<std::string> log; // "<soul> <message> <argument>"
    int32_t cameraHeading = 0;
    Soul* MakePlayerSoul(const PlayerSoulRecord& record) override
    {
        made.push_back(record);
        return SoulNumber(static_cast<int32_t>(made.size()));
    }
    intptr_t SendSoulMessage(Soul* soul, int32_t message, intptr_t argument) override;
    static Soul* SoulNumber(int32_t n) { return reinterpret_cast<Soul*>(static_cast<intptr_t>(n)); }
};

class ScopedMissionFakes {
public:
    ScopedMissionFakes()
        : previousScreens_(InstallMissionServices(&screens)), previousSouls_(InstallPlayerSoulServices(&souls))
    {
    }
    ~ScopedMissionFakes()
    {
        InstallMissionServices(previousScreens_);
        InstallPlayerSoulServices(previousSouls_);
    }
    ScopedMissionFakes(const ScopedMissionFakes&) = delete;
    ScopedMissionFakes& operator=(const ScopedMissionFakes&) = delete;

    RecordingMissionServices screens;
    RecordingPlayerSouls souls;

private:
    MissionServices* previousScreens_;
    PlayerSoulServices* previousSouls_;
};

} // namespace vorn::test
