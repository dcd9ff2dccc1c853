// The running mission's shared objects and words: what the world's objects,
// souls and painters reach directly (planes, object system, view, sound,
// status bar), the lock-step words (frame counter, seed, difficulty, state
// word, event counters) and the players' tables. The mission run makes one
// MissionWorld per run (ScopedMissionWorld) and fills it; every part of the
// world reads it through CurrentMission(). Further parts of the world keep
// their per-mission state in it with Get<State>(), made on first use and
// dropped with the mission.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Font;
class Plane;
class SattView;
class Soul;
class SoundSources;
class VOS_System;
class VStatusBar;

constexpr int kMaxPlayers = 10;
constexpr int kPlayerNameSize = 40;
constexpr int kMaxSoulsPerPlayer = 16;
constexpr int kEventCounters = 8;
constexpr int kMissionPlanes = 4;

// The mission to run (filled by the main flow, the hub and the briefing).
struct MissionParams {
    int32_t mode = 0;       // 0x10 hub mission, 2 film, -2 default mission, 1 map of MissionMapOf
    int32_t difficulty = 0; // 0 to 3
    int32_t missionId = 0;
    int32_t shipChoice[kMaxPlayers] = {}; // start spot / ship template per player slot; -1 none
    int32_t bonusFlag = 0;  // 1 = bonus objects; also the respawn word
    const char* filmTitle = nullptr;
    int32_t bestTime = 0;
    int32_t mostKills = 0;
    int32_t bestScore = 0;
};

// A player's start place, from a kind-0 map record.
struct PlayerSpot {
    int32_t x = 0; // 16.16
    int32_t y = 0;
    int32_t heading = 0;
    int32_t shipTemplateId = 0;
    int32_t soulKind = 0;
    int32_t objectId = 0;
};

struct SoulList {
    int32_t count = 0;
    Soul* souls[kMaxSoulsPerPlayer] = {};
};

// The players of the game. The game flow keeps the command queues beside
// its frame exchange; the world reads the count and the local index.
struct SessionPlayers {
    int32_t count = 1;
    int32_t localIndex = 0;
    char names[kMaxPlayers][kPlayerNameSize] = {};
    int32_t stateWords[kMaxPlayers] = {};
    Soul* souls[kMaxPlayers] = {};
    SoulList soulLists[kMaxPlayers];
};

namespace mission_detail {
constexpr int kMaxStates = 64;
int NextStateIndex();
template <class T>
int StateIndex()
{
    static const int index = NextStateIndex();
    return index;
}
} // namespace mission_detail

class MissionWorld {
public:
    MissionWorld() = default;
    // Drops the per-mission states, newest first.
    ~MissionWorld();
    MissionWorld(const MissionWorld&) = delete;
    MissionWorld& operator=(const MissionWorld&) = delete;

    // Made and freed by the mission run; not owned here.
    Plane* planes[kMissionPlanes] = {}; // in creation order
    VOS_System* objects = nullptr;
    SattView* view = nullptr;
    Font* labelFont = nullptr;
    SoundSources* sound = nullptr;
    VStatusBar* statusBar = nullptr; // the local player's; null outside a mission

    uint32_t missionState = 0;
    uint32_t objectivesMask = 0;
    uint32_t failingMask = 0;
    int32_t lifeBars = 0;

    uint32_t frameCounter = 0;
    uint32_t gameSeed = 0;
    int32_t difficultyLevel = 0;
    int32_t bonusFlag = 0;
    int32_t respawnMode = 0;
    int32_t playersInGame = 0;
    SessionPlayers players;
    PlayerSpot playerSpots[kMaxPlayers];
    uint32_t eventCounters[kEventCounters] = {};
    // The text ids of the map's messages ("%s.GameMsg.%s"), set by the map
    // loader.
    std::vector<uint32_t> gameMessages;
    // The mission id whose map the tables were loaded for (names fatal
    // errors of the map's data).
    int32_t missionId = 0;

    template <class T>
    T& Get()
    {
        const int index = mission_detail::StateIndex<T>();
        if (!states_[index]) {
            states_[index] = std::make_shared<T>();
            order_.push_back(index);
        }
        return *static_cast<T*>(states_[index].get());
    }

private:
    std::shared_ptr<void> states_[mission_detail::kMaxStates];
    std::vector<int> order_;
};

// The mission of the game thread: the one a ScopedMissionWorld installed,
// else the process's own.
MissionWorld& CurrentMission();
MissionWorld* SetCurrentMission(MissionWorld* mission);

// A fresh mission world, current for the scope's lifetime.
class ScopedMissionWorld {
public:
    ScopedMissionWorld() : previous_(SetCurrentMission(&world_)) {}
    ~ScopedMissionWorld() { SetCurrentMission(previous_); }
    ScopedMissionWorld(const ScopedMissionWorld&) = delete;
    ScopedMissionWorld& operator=(const ScopedMissionWorld&) = delete;
    MissionWorld& operator*() { return world_; }
    MissionWorld* operator->() { return &world_; }

private:
    MissionWorld world_;
    MissionWorld* previous_;
};

// With target 0 the state changes at once; otherwise counter `counter`
// grows by one and the state changes only when it reaches target. A mask
// of 0 or more is ORed in, a negative one clears the bits of -mask; a change
// recomputes the objective. A counter outside 0 to 7 with a target is the
// fatal error naming the map's "%s.MapObjects".
void UpdateMissionState(int32_t mask, int32_t target, int32_t counter);
// The text id of mission message i; the first one for any i past the table;
// -1 when the map has no messages.
int32_t GetGameMessage(int32_t i);

// The world's step in two calls, so the flow's failing countdown fits
// between: the frame counter, then the planes in the order 0, 2, 1, 3 and
// the object system's pre-step and frame step.
void AdvanceFrameCounter();
void StepWorldObjects();

// The words of the current mission by the names the rest of the game uses.
inline uint32_t& FrameCounter() { return CurrentMission().frameCounter; }
inline uint32_t& GameSeed() { return CurrentMission().gameSeed; }
inline uint32_t& MissionState() { return CurrentMission().missionState; }
inline int32_t& DifficultyLevel() { return CurrentMission().difficultyLevel; }
inline int32_t& BonusFlag() { return CurrentMission().bonusFlag; }
inline int32_t& RespawnMode() { return CurrentMission().respawnMode; }
inline int32_t& PlayersInGame() { return CurrentMission().playersInGame; }
inline SessionPlayers& GetSessionPlayers() { return CurrentMission().players; }
inline PlayerSpot* PlayerSpotTable() { return CurrentMission().playerSpots; }
