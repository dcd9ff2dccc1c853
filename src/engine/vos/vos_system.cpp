#include "engine/vos/vos_system.h"

#include <algorithm>
#include <utility>

namespace {

int32_t FindEntry(const std::vector<VOSObject*>& array, const VOSObject* object)
{
    for (size_t i = 0; i < array.size(); ++i) {
        if (array[i] == object) return static_cast<int32_t>(i);
    }
    return -1;
}

VOSObject* PopLast(std::vector<VOSObject*>& array)
{
    VOSObject* object = array.back();
    array.pop_back();
    return object;
}

} // namespace

// VOSObject

VOSObject::VOSObject(VOS_System* system) : registeredWith_(system)
{
    if (system) system->Register(this);
}

VOSObject::~VOSObject()
{
    // One deleted while its system still lists it (a construction cut short
    // by an unwinding fatal error) leaves no stale entry there.
    if (registeredWith_ && !owner) registeredWith_->Forget(this);
}

void VOSObject::Remove()
{
    VOS_System* system = owner ? owner : registeredWith_;
    if (system) system->ScheduleRemoval(this);
}

intptr_t VOSObject::Query() { return 0; }

intptr_t VOSObject::HandleMessage(int32_t, intptr_t) { return 0; }

VOS_System* VOSObject::GetSystem() { return owner; }

// VOS_System

VOS_System::VOS_System(int32_t maximumObjects)
{
    size_t room = maximumObjects > 0 ? static_cast<size_t>(maximumObjects) : 0;
    births_.reserve(room);
    previousBirths_.reserve(room);
    deaths_.reserve(room);
    previousDeaths_.reserve(room);
}

VOS_System::~VOS_System()
{
    // Removals queued first, as a frame step would carry them out; then what
    // is still active, removed in list order; then what was never inserted.
    // Objects may queue further objects from their OnRemove or destructors,
    // so go round until nothing is left.
    for (;;) {
        if (!deaths_.empty()) {
            std::swap(deaths_, previousDeaths_);
            for (VOSObject* object : previousDeaths_) UnlinkObject(object);
            while (!previousDeaths_.empty()) {
                if (VOSObject* object = PopLast(previousDeaths_)) DeleteObject(object);
            }
            continue;
        }
        if (activeList_) {
            for (VOSObject* object = activeList_; object; object = object->next) {
                ScheduleRemoval(object);
            }
            continue;
        }
        // Taken straight from the births, so that an object whose removal is
        // asked meanwhile is found there and deleted once, as a death.
        while (!births_.empty()) {
            if (VOSObject* object = PopLast(births_)) DeleteObject(object);
        }
        if (!deaths_.empty() || activeList_) continue;
        break;
    }
}

void VOS_System::Register(VOSObject* object)
{
    if (!object || FindEntry(births_, object) >= 0) return;
    object->owner = nullptr;
    object->registeredWith_ = this;
    object->id = nextId_++;
    object->justBorn = 1;
    births_.push_back(object);
}

void VOS_System::Forget(VOSObject* object)
{
    for (std::vector<VOSObject*>* list : {&births_, &previousBirths_, &deaths_, &previousDeaths_})
        std::replace(list->begin(), list->end(), object, static_cast<VOSObject*>(nullptr));
}

void VOS_System::ScheduleRemoval(VOSObject* object)
{
    if (!object) return;
    int32_t birth = FindEntry(births_, object);
    if (birth >= 0) {
        births_[static_cast<size_t>(birth)] = nullptr;
        deaths_.push_back(object);
        return;
    }
    if (FindEntry(deaths_, object) < 0) deaths_.push_back(object);
}

void VOS_System::PreStep()
{
    for (VOSObject* object = activeList_; object; object = object->next) {
        if (!object->inactive) object->PreStep();
    }
}

void VOS_System::FrameStep()
{
    std::swap(births_, previousBirths_);
    std::swap(deaths_, previousDeaths_);

    for (size_t i = 0; i < previousDeaths_.size(); ++i) UnlinkObject(previousDeaths_[i]);

    while (!previousBirths_.empty()) {
        if (VOSObject* object = PopLast(previousBirths_)) LinkObject(object);
    }

    for (VOSObject* object = activeList_; object; object = object->next) {
        if (object->justBorn) {
            object->justBorn = 0;
        } else if (!object->inactive) {
            object->Step();
        }
    }

    while (!previousDeaths_.empty()) {
        if (VOSObject* object = PopLast(previousDeaths_)) DeleteObject(object);
    }
}

void VOS_System::Broadcast(int32_t code, intptr_t argument, int32_t toAll)
{
    for (VOSObject* object = activeList_; object; object = object->next) {
        if (object->HandleMessage(code, argument) == 1 && toAll == 0) return;
    }
}

VOSObject* VOS_System::FindObject(int32_t id) const
{
    for (VOSObject* object = activeList_; object; object = object->next) {
        if (object->id == id) return object;
    }
    for (VOSObject* object : births_) {
        if (object && object->id == id) return object;
    }
    return nullptr;
}

void VOS_System::LinkObject(VOSObject* object)
{
    object->previous = nullptr;
    object->next = activeList_;
    if (activeList_) activeList_->previous = object;
    activeList_ = object;
    object->owner = this;
    object->OnInsert();
}

void VOS_System::UnlinkObject(VOSObject* object)
{
    if (!object || !object->owner) return;
    object->OnRemove();
    if (object->previous) {
        object->previous->next = object->next;
    } else {
        activeList_ = object->next;
    }
    if (object->next) object->next->previous = object->previous;
    object->owner = nullptr;
    object->previous = nullptr;
    object->next = nullptr;
    object->id = 0;
    object->inactive = 1;
}

void VOS_System::DeleteObject(VOSObject* object)
{
    delete object;
    // A request made after this object's removal was taken (from its own
    // OnRemove, or by another object during the step) must not reach it again.
    std::replace(deaths_.begin(), deaths_.end(), object, static_cast<VOSObject*>(nullptr));
}
