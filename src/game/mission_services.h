// What the mission's set-up operations need of the screens above the game
// layer: the status bar's layout and clock page, the online help window and
// the in-game menu. The game flow installs the implementation before a
// mission runs; tests install tests/support/recording_mission_services.h.
// Without services the calls do nothing.
#pragma once

#include <cstdint>

class MissionServices {
public:
    virtual ~MissionServices() = default;
    // VStatusBar::Arrange: places the sprites that follow the view origin.
    virtual void ArrangeStatusBar() = 0;
    // VStatusBar::RequestClock: 1 opens the mission-clock page, 0 closes it.
    virtual void RequestStatusClock(int32_t on) = 0;
    // OnlineHelper::ShowTopic: a null topic switches the window off.
    virtual int32_t ShowHelpTopic(const char* topic, int32_t flag) = 0;
    // OnlineHelper::SetViewSize with the view origin.
    virtual void SetHelpViewSize(int32_t x, int32_t y) = 0;
    // The in-game menu: open (with the close-all flag), close, re-place.
    virtual void OpenGameMenu(int32_t closeAll) = 0;
    virtual void CloseGameMenu() = 0;
    virtual void PlaceGameMenu() = 0;
};

// Installs the services (nullptr: none) and returns the previous ones.
MissionServices* InstallMissionServices(MissionServices* services);
MissionServices* GetMissionServices();
