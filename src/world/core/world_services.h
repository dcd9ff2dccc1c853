// What the game world needs of the layers above it: the local player's
// status bar (front end), the map names of the campaign data, the language's
// text table and the current objective (game flow).
//
// How to plug in: the front end's status bar derives from VStatusBar and the
// mission run puts it into MissionWorld::statusBar; the game flow derives
// from WorldServices and installs it with InstallWorldServices at start-up
// (tests install tests/support/recording_world.h's fakes the same way).
// Without services, map names and texts are "" and the objective recompute
// does nothing.
//
// A status bar is one machine's own view: the links it holds on objects go
// through OM_ADDLINK_LOCAL / OM_REMOVELINK_LOCAL (or ObjectLink::Set with
// local = true), never through the simulation's 64 link words.
#pragma once

#include <cstdint>

class VOSObject;

class VStatusBar {
public:
    virtual ~VStatusBar() = default;

    // Queues a text (with a second text: "%s %s") for duration steps; kind
    // 0 to 3. At most four are queued; further ones are dropped.
    virtual void AddMessage(VOSObject* owner, const char* secondText, const char* text, int32_t duration,
                            int32_t kind) = 0;
    // Queues the speech line textId (GetSpeechEntry, SpeechFileName); a kind
    // of 4 or more counts as 0; nothing for -1 or with four queued. A
    // non-null owner is linked (locally) so the message learns when it goes.
    virtual void AddMessageId(VOSObject* owner, int32_t textId, int32_t duration, int32_t kind,
                              int32_t argument) = 0;
    // Raises the damage flash to level (1 to 7).
    virtual void AddDamageFlash(int32_t level) = 0;
    // A new small-map marker at world (x, y); its index, or -1.
    virtual int32_t UpdateMapMarker(int32_t kind, int32_t x, int32_t y) = 0;
    // -1 or a free slot does nothing.
    virtual void RemoveMapMarker(int32_t index) = 0;
    virtual void MoveMapMarker(int32_t index, int32_t x, int32_t y) = 0;
    // The bar's part of every simulation step (message times, flashes).
    virtual void Tick() {}
};

class WorldServices {
public:
    virtual ~WorldServices() = default;
    // The map's resource name for a mission id (-2 the default map); valid
    // while the mission runs.
    virtual const char* GetMissionMapName(int32_t missionId) = 0;
    // String number of the language's text table ("" when there is none).
    virtual const char* GetTextString(int32_t number) = 0;
    // Recomputes the current objective after the mission state changed.
    virtual void UpdateObjectiveIndex() = 0;
};

// Installs the services (nullptr: none) and returns the previous ones.
WorldServices* InstallWorldServices(WorldServices* services);
WorldServices* GetWorldServices();

const char* GetMissionMapName(int32_t missionId);
const char* GetTextString(int32_t number);

// Text-table strings the world shows.
constexpr int32_t kTextHealthTaken = 15;
constexpr int32_t kTextRocketsTaken = 16;
constexpr int32_t kWorldTextLanguageSuffix = 69; // the language suffix of localised names
constexpr int32_t kTextTimedBonusTaken = 340; // 340 to 344: timed bonus 0 to 4
