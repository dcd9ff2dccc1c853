// Recording fakes of what the mission's set-up asks of the screens and of the
// players' souls: each call becomes one line of a log. ScopedMissionFakes
// installs both for a scope.
#pragma once

#include "game/mission_services.h"
#include "game/mission_setup.h"
#include "world/ai/soul.h"

#include <cstdint>
#include <memory>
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

// A soul that logs the messages it gets as "<number> <message> <argument>"
// and answers the camera and position requests with values of its number.
class RecordingSoul : public Soul {
public:
    RecordingSoul(int32_t number, std::vector<std::string>* log) : number(number), log_(log) {}
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    int32_t number;
    int32_t heading = 0;

private:
    std::vector<std::string>* log_;
};

// Makes RecordingSouls numbered from 1, owns them and keeps their records.
class RecordingPlayerSouls : public PlayerSoulServices {
public:
    std::vector<PlayerSoulRecord> made;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingSoul>> souls;
    Soul* MakePlayerSoul(const PlayerSoulRecord& record) override
    {
        made.push_back(record);
        return NewSoul();
    }
    RecordingSoul* NewSoul()
    {
        souls.push_back(std::make_unique<RecordingSoul>(static_cast<int32_t>(souls.size()) + 1, &log));
        return souls.back().get();
    }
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
