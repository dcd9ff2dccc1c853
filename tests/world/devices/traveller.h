// A small object for the zone devices' tests: a body on the first plane at
// a point the test moves, a record id that gives its class, and a log of
// what the devices asked of it (positions, moves, behaviours).
#pragma once

#include "common/fixed.h"
#include "world/ai/behavior.h"
#include "world/core/mission_world.h"
#include "world/core/vobject_l.h"
#include "world/objects/collision_parts.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace worldtest {

class Traveller : public VObjectL {
public:
    Traveller(VOS_System* system, int32_t x, int32_t y, int32_t recordId)
        : VObjectL(system), x(x), y(y), recordId(recordId)
    {
    }
    void OnInsert() override
    {
        body = new ObjectBody;
        body->rect = {x, y, 4, 4};
        body->AttachWithOwner(CurrentMission().planes[0], this);
    }
    void OnRemove() override
    {
        if (body) body->RemoveFromPlane();
        body = nullptr;
        VObjectL::OnRemove();
    }
    void MoveTo(int32_t nx, int32_t ny)
    {
        x = nx;
        y = ny;
        body->rect = {x, y, 4, 4};
        body->MarkMoved();
    }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        auto* words = reinterpret_cast<int32_t*>(argument);
        switch (code) {
        case OM_GET_TARGET:
            if (inactive) return 0;
            asked.push_back(CurrentMission().frameCounter);
            words[0] = IntToFixed(x);
            words[1] = IntToFixed(y);
            words[2] = 0;
            return 1;
        case OM_GET_RECORD_ID:
            return recordId;
        case OM_SET_TARGET_IF:
            sent.push_back(CurrentMission().frameCounter);
            // Each report after this one changes the state word again.
            CurrentMission().missionState &= ~clearOnSend;
            if (!movable) return 0;
            x = FixedRound(words[0]);
            y = FixedRound(words[1]);
            heading = words[2];
            return 1;
        case OM_TO_SOUL:
            if (!acceptBehaviors) return 0;
            behaviors.emplace_back(reinterpret_cast<BehaviorA*>(argument));
            return 1;
        default:
            return VObjectL::HandleMessage(code, argument);
        }
    }

    ObjectBody* body = nullptr;
    int32_t x, y, heading = 0, recordId;
    bool movable = true;
    bool acceptBehaviors = true;
    uint32_t clearOnSend = 0;
    std::vector<uint32_t> asked;
    std::vector<uint32_t> sent;
    std::vector<std::unique_ptr<BehaviorA>> behaviors;
};

} // namespace worldtest
