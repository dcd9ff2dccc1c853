// The object system: the live game objects of a mission, stepped once per
// simulation frame in a fixed order that every machine reproduces.
#pragma once

#include <cstdint>
#include <vector>

class VOS_System;

// Base of every game object. Objects are made with new by their creator,
// register themselves with their system in this constructor and are deleted by
// the system (VOS_System::FrameStep) once their removal was asked.
class VOSObject {
public:
    explicit VOSObject(VOS_System* system);
    VOSObject(const VOSObject&) = delete;
    VOSObject& operator=(const VOSObject&) = delete;

    virtual ~VOSObject();
    virtual void PreStep() = 0;
    virtual void Step() = 0;
    // Right after the object joined the active list.
    virtual void OnInsert() = 0;
    // Right before the object leaves the active list.
    virtual void OnRemove() = 0;
    // Asks the system to remove and then delete this object.
    virtual void Remove();
    virtual intptr_t Query();
    // 0 = not handled, 1 = handled.
    virtual intptr_t HandleMessage(int32_t code, intptr_t argument);
    // The owner: set while the object is in the active list, else null.
    virtual VOS_System* GetSystem();

    VOSObject* previous = nullptr;
    VOSObject* next = nullptr;
    // 1 from registration until the frame step that inserted the object has
    // passed it.
    uint8_t justBorn = 0;
    VOS_System* owner = nullptr;
    // 1 once the object has been unlinked; such an object is never stepped.
    int32_t inactive = 0;
    // 1, 2, 3... in registration order, never reused; 0 after removal.
    int32_t id = 0;

private:
    friend class VOS_System;
    // The system the object registered with. Remove goes there even when the
    // owner is not (or no longer) set, so that an object that asks for its
    // removal before its insertion or after its unlinking is handled by its
    // system instead of reaching through a null owner.
    VOS_System* registeredWith_ = nullptr;
};

class VOS_System {
public:
    // maximumObjects is the room reserved for the births and deaths of one
    // frame; more are taken by growing.
    explicit VOS_System(int32_t maximumObjects);
    VOS_System(const VOS_System&) = delete;
    VOS_System& operator=(const VOS_System&) = delete;
    // Deletes every object it still holds without stepping or inserting any:
    // the objects whose removal was asked and those still in the active list
    // are unlinked (OnRemove) and deleted, the objects never inserted are
    // deleted without OnInsert or OnRemove.
    virtual ~VOS_System();

    // Called by the VOSObject constructor.
    void Register(VOSObject* object);
    void ScheduleRemoval(VOSObject* object);
    void PreStep();
    void FrameStep();
    // With toAll 0 the walk stops at the first object that answers 1.
    void Broadcast(int32_t code, intptr_t argument, int32_t toAll);
    // The object of that id in the active list, else among the births.
    VOSObject* FindObject(int32_t id) const;

    VOSObject* First() const { return activeList_; }
    int32_t NextId() const { return nextId_; }

private:
    friend class VOSObject;
    void LinkObject(VOSObject* object);
    void UnlinkObject(VOSObject* object);
    // Deletes an object whose removal was processed and forgets any later
    // request to remove it, so that it is never deleted twice.
    void DeleteObject(VOSObject* object);
    // Clears every entry of the object in the births and deaths.
    void Forget(VOSObject* object);

    VOSObject* activeList_ = nullptr;
    // Entries of the births may be cleared to null (removed before insertion);
    // cleared entries keep their place.
    std::vector<VOSObject*> births_;
    std::vector<VOSObject*> previousBirths_;
    std::vector<VOSObject*> deaths_;
    std::vector<VOSObject*> previousDeaths_;
    int32_t nextId_ = 1;
};
