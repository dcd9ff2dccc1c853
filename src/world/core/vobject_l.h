// Objects that others may hold on to across steps. A holder keeps a 32-bit
// link word beside its pointer and registers the word with OM_ADDLINK; the
// object writes 0 into every registered word when it leaves the object
// system, so the holder tests the word before each use of the pointer.
// VObjectLM adds the frame matrix that the object painters read.
#pragma once

#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"

#include <cstdint>
#include <vector>

constexpr int kMaxObjectLinks = 64;

class VObjectL : public VOSObject {
public:
    explicit VObjectL(VOS_System* system) : VOSObject(system) {}
    // An object deleted without leaving the active list (removed before its
    // insertion, or by the system's destructor) clears its words here.
    ~VObjectL() override;

    void PreStep() override {}
    void Step() override {}
    void OnInsert() override {}
    // Writes 0 into every registered link word, local ones included.
    void OnRemove() override;
    // OM_ADDLINK, OM_REMOVELINK and their local forms; 0 for other codes.
    // Derived classes pass the codes they do not handle on to this one.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    int32_t* links[kMaxObjectLinks] = {};
    int32_t linkCount = 0;
    // Words of the local status bar; any number, never counted above.
    std::vector<int32_t*> localLinks;

private:
    bool linksCleared_ = false;
};

// The frame matrix: which sprite frame an object shows for its motion.
struct FrameMatrix {
    uint8_t* cells = nullptr; // n x n bytes, owned by the object
    int32_t forwardRange = 0; // 16.16
    int32_t sideRange = 0;
    int32_t forwardDeadZone = 0;
    int32_t sideDeadZone = 0;
    uint8_t n = 0;
    int32_t turnFactor = 0;
};

class VObjectLM : public VObjectL {
public:
    VObjectLM(VOS_System* system, uint8_t n, int32_t forwardRange, int32_t sideRange, int32_t turnFactor,
              int32_t forwardDeadZone, int32_t sideDeadZone);
    ~VObjectLM() override;

    // A new table (zeroed) when n changes or none exists; the old one and its
    // contents are lost then. Keeps the table for the same n.
    void SetFrameMatrix(uint8_t n, int32_t forwardRange, int32_t sideRange, int32_t turnFactor,
                        int32_t forwardDeadZone, int32_t sideDeadZone);

    FrameMatrix frameMatrix;
    int32_t animationCounter = 0;
};

// A pointer to an object and its link word, side by side, for holders that
// keep an object across steps. Get() is null once the object left the
// system (or was never linked); giving the link up or destroying the holder
// while the word is 1 withdraws the registration. The object must outlive a
// live link, which the object system guarantees: it deletes an object only
// after OnRemove cleared the word.
class ObjectLink {
public:
    ObjectLink() = default;
    ObjectLink(const ObjectLink&) = delete;
    ObjectLink& operator=(const ObjectLink&) = delete;
    ~ObjectLink() { Reset(); }

    // Drops the present link, then registers with object (null: none).
    // Returns the object's answer.
    intptr_t Set(VOSObject* object, bool local = false);
    void Reset();
    VOSObject* Get() const { return word_ ? object_ : nullptr; }
    int32_t Word() const { return word_; }
    int32_t* WordAddress() { return &word_; }

private:
    VOSObject* object_ = nullptr;
    int32_t word_ = 0;
    bool local_ = false;
};
