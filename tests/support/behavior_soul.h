// A soul for the behaviours' tests, benchmarks and the soak: it runs its
// eyes, then its attack while there is one, else its movement, and answers
// what behaviours ask of a soul (control word, object, flags, hostility,
// the player's command queue). When the eyes see a hostile object and an
// attack maker is set, the movement is stored and the attack starts; when
// the attack ends the movement resumes. The soul ends (Think answers 1)
// when its movement finishes or its unit has no health left.
#pragma once

#include "engine/system/stack_queue.h"
#include "world/ai/behavior.h"
#include "world/ai/soul.h"

#include <cstdint>

namespace worldtest {

class BehaviorSoul : public Soul {
public:
    using AttackMaker = BehaviorA* (*)(VOSObject* target, ThinkBlock* block);

    BehaviorSoul();
    ~BehaviorSoul() override;
    void Release() override;
    int32_t Think(ThinkBlock* block) override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    // Pushes a command onto the command queue (SM_GET_COMMANDS).
    void QueueCommand(int32_t command);
    // The next command left in the queue, -1 when none.
    int32_t PopCommand();

    SoulControls controls;
    int32_t controlWord = 0;
    uint32_t flags = 0; // SM_FLAGS
    bool answerCommands = true;
    bool takeHits = true; // SM_NOTIFY
    BehaviorA* eyes = nullptr;
    BehaviorA* movement = nullptr;
    BehaviorS* storedMovement = nullptr;
    BehaviorA* attack = nullptr;
    AttackMaker attackMaker = nullptr;
    Queue commands{static_cast<int32_t>(sizeof(int32_t)), 16, nullptr};
    int32_t thinks = 0;
    int32_t lastEyesAnswer = 0;
    int32_t attacksStarted = 0;
    bool* released = nullptr;
};

} // namespace worldtest
