/*
 * Implements both ends of the link protocol: VObjectL records the addresses of holders' words, and
 * ObjectLink is a ready-made holder. Registering sets a word to 1, and OnRemove sets the recorded
 * words to 0, after which holders stop using their pointers. The object stores addresses only, so
 * a word must stay in place until it is withdrawn or cleared.
 */
#include "world/core/vobject_l.h"

#include "engine/mem_res/mem_pool.h"

#include <algorithm>
#include <cstring>

VObjectL::~VObjectL()
{
    // A second clearing must not happen: the addresses stay listed after OnRemove, but a holder
    // that saw 0 may already have freed its word.
    if (!linksCleared_) VObjectL::OnRemove();
}

void VObjectL::OnRemove()
{
    for (int32_t i = 0; i < linkCount; ++i) *links[i] = 0;
    for (int32_t* word : localLinks) *word = 0;
    linksCleared_ = true;
}

intptr_t VObjectL::HandleMessage(int32_t code, intptr_t argument)
{
    auto* word = reinterpret_cast<int32_t*>(argument);
    switch (code) {
    case OM_ADDLINK:
        if (!word) return 0;
        // A refusal also writes the word, so a reused one cannot look live to its holder.
        if (linkCount >= kMaxObjectLinks || inactive) {
            *word = 0;
            return 0;
        }
        links[linkCount++] = word;
        *word = 1;
        return 1;
    case OM_REMOVELINK:
        if (inactive) return 0;
        for (int32_t i = 0; i < linkCount; ++i) {
            if (links[i] != word) continue;
            // Shifts the rest down, so the first linkCount slots stay filled and OnRemove meets no
            // null.
            for (int32_t k = i; k + 1 < linkCount; ++k) links[k] = links[k + 1];
            links[--linkCount] = nullptr;
            return 1;
        }
        return 0;
    case OM_ADDLINK_LOCAL:
        if (!word) return 0;
        if (inactive) {
            *word = 0;
            return 0;
        }
        localLinks.push_back(word);
        *word = 1;
        return 1;
    case OM_REMOVELINK_LOCAL: {
        if (inactive) return 0;
        auto it = std::find(localLinks.begin(), localLinks.end(), word);
        if (it == localLinks.end()) return 0;
        localLinks.erase(it);
        return 1;
    }
    default:
        return 0;
    }
}

VObjectLM::VObjectLM(VOS_System* system, uint8_t n, int32_t forwardRange, int32_t sideRange, int32_t turnFactor,
                     int32_t forwardDeadZone, int32_t sideDeadZone)
    : VObjectL(system)
{
    SetFrameMatrix(n, forwardRange, sideRange, turnFactor, forwardDeadZone, sideDeadZone);
}

VObjectLM::~VObjectLM()
{
    if (frameMatrix.cells) MemFree(frameMatrix.cells);
}

void VObjectLM::SetFrameMatrix(uint8_t n, int32_t forwardRange, int32_t sideRange, int32_t turnFactor,
                               int32_t forwardDeadZone, int32_t sideDeadZone)
{
    if (n != frameMatrix.n || !frameMatrix.cells) {
        if (frameMatrix.cells) MemFree(frameMatrix.cells);
        const size_t bytes = static_cast<size_t>(n) * n;
        // Size 0 still gets one byte, so cells is not null and a later call with 0 keeps the
        // table.
        frameMatrix.cells = static_cast<uint8_t*>(MemAlloc(bytes ? bytes : 1));
        std::memset(frameMatrix.cells, 0, bytes ? bytes : 1);
    }
    frameMatrix.n = n;
    frameMatrix.forwardRange = forwardRange;
    frameMatrix.sideRange = sideRange;
    frameMatrix.turnFactor = turnFactor;
    frameMatrix.forwardDeadZone = forwardDeadZone;
    frameMatrix.sideDeadZone = sideDeadZone;
}

intptr_t ObjectLink::Set(VOSObject* object, bool local)
{
    Reset();
    if (!object) return 0;
    object_ = object;
    // Stored so that Reset withdraws the word from the same list it was entered in.
    local_ = local;
    return object->HandleMessage(local ? OM_ADDLINK_LOCAL : OM_ADDLINK, reinterpret_cast<intptr_t>(&word_));
}

void ObjectLink::Reset()
{
    // With the word at 0 the link was refused or the object has left, and object_ may point to a
    // deleted object, so no message is sent.
    if (object_ && word_ == 1)
        object_->HandleMessage(local_ ? OM_REMOVELINK_LOCAL : OM_REMOVELINK, reinterpret_cast<intptr_t>(&word_));
    object_ = nullptr;
    word_ = 0;
    local_ = false;
}
