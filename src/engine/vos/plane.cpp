/*
 * Finds out which bodies start touching which sensors, with all changes queued and settled in one
 * pass. Member calls set a state flag and push a pointer onto a filling queue; Update swaps those
 * with the processing queues, then destroys, inserts, re-grids and tests, in that order. A touch
 * is one bit, sensor slot by body slot, and comparing the bits from before and after the tests
 * decides whether a body enters a sensor's contact ring. Slots index the member arrays and the bit
 * matrix alike. An owner attaches a member first and sets its shape afterwards, before the next
 * Update.
 */
#include "engine/vos/plane.h"

#include "engine/system/fatal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const char kPlaneModule[] = ".\\VOS\\plane";
const char kMemberModule[] = "r:\\include\\plane";

constexpr int32_t kCellShift = 6;
// Derived from the shift because the grids receive both values and they must agree: 1 << 6 = 64.
constexpr int32_t kCellSize = 1 << kCellShift;

// Copies the pointer out of the stack's raw bytes. The index is not checked, so it must be below
// count, and the result is null for a cleared entry.
void* EntryAt(const StackD& stack, int32_t index)
{
    void* pointer;
    std::memcpy(&pointer, stack.storage + static_cast<size_t>(index) * kPtrElementSize, sizeof pointer);
    return pointer;
}

void SetEntryAt(StackD& stack, int32_t index, void* pointer)
{
    std::memcpy(stack.storage + static_cast<size_t>(index) * kPtrElementSize, &pointer, sizeof pointer);
}

// Clears the queue entry of a member (a cancelled insertion, move or deletion).
void ClearEntry(StackD& stack, const void* pointer)
{
    // The entry is nulled in place, so the indices of the other entries stay as they are and a
    // walk over the queue by index is not upset.
    int32_t index = stack.FindPtr(pointer);
    if (index >= 0) SetEntryAt(stack, index, nullptr);
}

// Pushes onto a queue; when it is full, the cleared entries are dropped
// first. The remaining entries keep their order, and every walk skips cleared
// entries, so the order of the work is the same.
void PushEntry(StackD& stack, void* pointer)
{
    if (stack.count >= stack.capacity) {
        int32_t kept = 0;
        for (int32_t i = 0; i < stack.count; ++i) {
            // kept never runs ahead of i, so no unread entry is overwritten. With capacity 4, the
            // entries A, null, B, null become A, B with a count of 2, and the new pointer lands at
            // index 2.
            if (void* entry = EntryAt(stack, i)) SetEntryAt(stack, kept++, entry);
        }
        stack.count = kept;
    }
    stack.PushPtr(pointer);
}

// Removes every entry of pointer from the unread part of a ring, keeping the
// order of the others. The write index stays, so later pushes land where they
// would have landed.
void PurgeRing(PtrRing* ring, const void* pointer)
{
    // Equal indices mean an empty ring; the loop below relies on at least one unread item.
    if (ring->readIndex == ring->writeIndex || ring->capacity <= 0) return;
    const int32_t cap = ring->capacity;
    std::vector<void*> unread;
    int32_t index = ring->readIndex;
    do {
        // The index moves on before the read: readIndex names the item taken last and writeIndex
        // the newest one, so the unread items start one past readIndex and include writeIndex.
        index = index + 1 >= cap ? 0 : index + 1;
        unread.push_back(ring->items[index]);
    } while (index != ring->writeIndex);
    const size_t before = unread.size();
    unread.erase(std::remove(unread.begin(), unread.end(), pointer), unread.end());
    if (unread.size() == before) return;
    const int32_t kept = static_cast<int32_t>(unread.size());
    // Steps back from the write index by the number of kept items; the extra + cap makes a
    // negative remainder positive. With cap 64, writeIndex 2 and 5 kept items, -3 becomes 61 and
    // the items go to 62, 63, 0, 1 and 2. With none kept, read equals write and the ring is empty.
    int32_t read = ((ring->writeIndex - kept) % cap + cap) % cap;
    ring->readIndex = read;
    for (int32_t i = 0; i < kept; ++i) {
        read = read + 1 >= cap ? 0 : read + 1;
        ring->items[read] = unread[static_cast<size_t>(i)];
    }
}

// Whether attaching a member to target must first take it out of the plane it
// is in. A member only waiting for its insertion into target keeps its place
// in the queue (attaching it again is ignored there); one that was inserted,
// is queued as moved or for deletion, or waits for another plane is taken
// out, so that no plane keeps a stale slot, grid link or queue entry of it.
bool StillBelongs(const PlaneMember& member, const Plane* target)
{
    if (!member.plane) return false;
    // A member with slot -1 can still carry the delete flag, when its deletion cancelled a pending
    // insertion; it then sits in the delete queue and has to be taken off it.
    if (member.slot != -1 || (member.stateFlags & (kMemberQueuedMove | kMemberQueuedDelete))) return true;
    return (member.stateFlags & kMemberQueuedInsert) && member.plane != target;
}

// The stack must not be empty; Update checks the count before each call.
int32_t PopSlot(StackD& freeSlots)
{
    int32_t slot = 0;
    freeSlots.Pop(&slot);
    return slot;
}

} // namespace

// Body

Body::Body(int32_t linkCapacity) : PlaneMember(linkCapacity) {}

Body::~Body()
{
    // DestroyBody sets this flag just before its delete, and the plane's destructor sets it on
    // bodies it leaves to their owners. A body that was never attached does not have it either, so
    // deleting one directly is fatal as well.
    if (!(stateFlags & kMemberTakenOut)) FatalError("Wrong deletion!", kMemberModule, __LINE__);
}

void Body::UpdateBounds()
{
    if (shape) {
        shape->GetBounds(&rect);
    } else {
        // Without a shape the rectangle returns to its default, so the bounds of an earlier shape
        // do not linger.
        rect = GridRect{};
    }
}

void Body::AttachToPlane(Plane* target)
{
    // Must come before the resets below, because the withdrawal needs the old plane, slot and
    // flags. Going back to the same plane keeps the reports already in its contact rings; leaving
    // for another plane, or for none, purges them.
    if (StillBelongs(*this, target)) plane->WithdrawBody(this, plane != target);
    slot = -1;
    shape = nullptr;
    userWord = 0;
    plane = target;
    // When the body is already waiting for this plane, InsertBody ignores the call, yet the shape
    // and userWord were reset above, so the owner has to set them again.
    if (target) target->InsertBody(this);
}

void Body::RemoveFromPlane()
{
    // Only queues the deletion. The body stays allocated until the plane's next Update or its
    // destructor, and without a plane nothing happens.
    if (plane) plane->DeleteBody(this);
}

void Body::MarkMoved()
{
    if (plane) plane->BodyMoved(this);
}

intptr_t Body::HandleMessage(int32_t, intptr_t) { return 0; }

// Sensor

Sensor::Sensor(int32_t linkCapacity) : PlaneMember(linkCapacity) { ResetPtrRing(contacts); }

Sensor::~Sensor()
{
    if (!(stateFlags & kMemberTakenOut)) FatalError("Wrong deletion!", kMemberModule, __LINE__);
}

void Sensor::UpdateBounds()
{
    if (shape) {
        shape->GetBounds(&rect);
    } else {
        rect = GridRect{};
    }
}

void Sensor::AttachToPlane(Plane* target)
{
    // Needs no purge of the rings as for a body, since rings hold bodies and not sensors.
    if (StillBelongs(*this, target)) plane->WithdrawSensor(this);
    slot = -1;
    shape = nullptr;
    // Overwrites the old body pointers as well as resetting the indices, so no slot of the ring
    // still refers to a body of the former plane.
    std::fill(contacts->items, contacts->items + contacts->capacity, nullptr);
    ResetPtrRing(contacts);
    plane = target;
    if (target) target->InsertSensor(this);
}

void Sensor::RemoveFromPlane()
{
    if (plane) plane->DeleteSensor(this);
}

void Sensor::MarkMoved()
{
    if (plane) plane->SensorMoved(this);
}

// Plane

Plane::Plane(const GridCellRect& gridRect, int32_t maximumBodies, int32_t maximumSensors)
    : freeBodySlots_(4, std::max(maximumBodies, 0), nullptr),
      freeSensorSlots_(4, std::max(maximumSensors, 0), nullptr),
      maxSensors_(std::max(maximumSensors, 0)),
      maxBodies_(std::max(maximumBodies, 0)),
      bodyGrid_(gridRect.column, gridRect.row, gridRect.columns, gridRect.rows, kCellShift, kCellSize),
      sensorGrid_(gridRect.column, gridRect.row, gridRect.columns, gridRect.rows, kCellShift, kCellSize),
      rowBytes_((maxBodies_ + 7) / 8),
      current_(static_cast<size_t>(rowBytes_) * static_cast<size_t>(maxSensors_), 0),
      previous_(current_.size(), 0),
      bodies_(static_cast<size_t>(maxBodies_), nullptr),
      sensors_(static_cast<size_t>(maxSensors_), nullptr)
{
    // Insertions have room for the maximum. The moves being processed also
    // take every member inserted by the same update, and the deletions may
    // take members whose insertion they cancelled: both get twice the room.
    const int32_t room[kQueueKinds] = {maxBodies_,     maxSensors_,     2 * maxBodies_,
                                       2 * maxSensors_, 2 * maxBodies_, 2 * maxSensors_};
    for (int kind = 0; kind < kQueueKinds; ++kind) {
        // Two stacks for each kind, at 2 * kind and 2 * kind + 1, so kind 4 uses 8 and 9. The
        // store owns them for good; Update only exchanges the raw pointers in filling_ and
        // processing_. The room table follows the order of QueueKind.
        queueStore_[2 * kind] = std::make_unique<StackD>(kPtrElementSize, room[kind], nullptr);
        queueStore_[2 * kind + 1] = std::make_unique<StackD>(kPtrElementSize, room[kind], nullptr);
        filling_[kind] = queueStore_[2 * kind].get();
        processing_[kind] = queueStore_[2 * kind + 1].get();
    }
    // Pushed from the highest down so that the lowest is popped first: with 3 bodies the pushes
    // are 2, 1, 0 and the first insertion gets slot 0. Low slots keep the bounds, and with them
    // the loops, short.
    for (int32_t slot = maxBodies_ - 1; slot >= 0; --slot) freeBodySlots_.Push(&slot);
    for (int32_t slot = maxSensors_ - 1; slot >= 0; --slot) freeSensorSlots_.Push(&slot);
}

Plane::~Plane()
{
    // What was handed over for deletion belongs to the plane.
    for (StackD* queue : {filling_[kSensorDelete], processing_[kSensorDelete]}) {
        while (queue->count > 0) {
            // Sensors go before bodies, so DestroyBody below has fewer rings to purge. Null
            // entries are cancelled deletions.
            if (auto* sensor = static_cast<Sensor*>(queue->PopPtr())) DestroySensor(sensor);
        }
    }
    for (StackD* queue : {filling_[kBodyDelete], processing_[kBodyDelete]}) {
        while (queue->count > 0) {
            if (auto* body = static_cast<Body*>(queue->PopPtr())) DestroyBody(body);
        }
    }
    // What is still attached belongs to its owner: take it out, so that it
    // neither points at this plane nor at the grids' cells any more.
    auto detach = [](PlaneMember* member) {
        // A null plane turns later RemoveFromPlane and MarkMoved calls into no-ops, and the
        // taken-out flag lets the owner delete the member without a fatal error.
        member->plane = nullptr;
        member->slot = -1;
        member->stateFlags = kMemberTakenOut;
        member->firstCell = -1;
    };
    for (Body*& body : bodies_) {
        if (body) detach(body);
        body = nullptr;
    }
    for (Sensor*& sensor : sensors_) {
        if (sensor) detach(sensor);
        sensor = nullptr;
    }
    for (int kind : {kBodyInsert, kSensorInsert}) {
        for (StackD* queue : {filling_[kind], processing_[kind]}) {
            for (int32_t i = 0; i < queue->count; ++i) {
                // Members waiting for insertion have no slot yet, so the loops over bodies_ and
                // sensors_ did not reach them.
                if (auto* member = static_cast<PlaneMember*>(EntryAt(*queue, i))) detach(member);
            }
        }
    }
}

void Plane::InsertBody(Body* body)
{
    if (!body) return;
    if (body->slot != -1) FatalError("Body already belongs", kPlaneModule, __LINE__);
    if (body->stateFlags & kMemberQueuedInsert) return;
    PushEntry(*filling_[kBodyInsert], body);
    // Assigned rather than added, which also drops a taken-out flag left by a plane that was
    // destroyed earlier. From here on the body may not be deleted directly again.
    body->stateFlags = kMemberQueuedInsert;
}

void Plane::InsertSensor(Sensor* sensor)
{
    if (!sensor) return;
    if (sensor->slot != -1) FatalError("Sensor already belongs", kPlaneModule, __LINE__);
    if (sensor->stateFlags & kMemberQueuedInsert) return;
    PushEntry(*filling_[kSensorInsert], sensor);
    sensor->stateFlags = kMemberQueuedInsert;
}

// Hands the body to the plane, which deletes it in the next Update. A body that has a slot keeps
// it, along with its grid place and contacts, until then.
void Plane::DeleteBody(Body* body)
{
    if (!body) return;
    if (body->slot == -1) {
        // Not inserted yet: a deletion cancels the pending insertion, and the
        // next update destroys the body without touching slots or grid.
        if (body->stateFlags & kMemberQueuedDelete) FatalError("Deleted twice!", kPlaneModule, __LINE__);
        const int32_t pending = filling_[kBodyInsert]->FindPtr(body);
        if (!(body->stateFlags & kMemberQueuedInsert) || pending < 0) {
            FatalError("Body not belongs", kPlaneModule, __LINE__);
        }
        // Without this the next Update would first destroy the body and then insert the dangling
        // pointer, since deletions run before insertions.
        SetEntryAt(*filling_[kBodyInsert], pending, nullptr);
        body->stateFlags = kMemberQueuedDelete;
        PushEntry(*filling_[kBodyDelete], body);
        return;
    }
    if (body->stateFlags & kMemberQueuedDelete) FatalError("Deleted twice!", kPlaneModule, __LINE__);
    if (body->stateFlags & kMemberQueuedInsert) ClearEntry(*filling_[kBodyInsert], body);
    // Update re-grids after it has deleted, so a move entry left here would make it touch a
    // destroyed body.
    if (body->stateFlags & kMemberQueuedMove) ClearEntry(*filling_[kBodyMove], body);
    body->stateFlags = (body->stateFlags & ~(kMemberQueuedInsert | kMemberQueuedMove)) | kMemberQueuedDelete;
    PushEntry(*filling_[kBodyDelete], body);
}

void Plane::DeleteSensor(Sensor* sensor)
{
    if (!sensor) return;
    if (sensor->slot == -1) {
        if (sensor->stateFlags & kMemberQueuedDelete) FatalError("Deleted twice!", kPlaneModule, __LINE__);
        const int32_t pending = filling_[kSensorInsert]->FindPtr(sensor);
        if (!(sensor->stateFlags & kMemberQueuedInsert) || pending < 0) {
            FatalError("Sensor not belongs", kPlaneModule, __LINE__);
        }
        // Cancels the insertion for the same reason as in DeleteBody: the sensor will be gone by
        // the time insertions run.
        SetEntryAt(*filling_[kSensorInsert], pending, nullptr);
        sensor->stateFlags = kMemberQueuedDelete;
        PushEntry(*filling_[kSensorDelete], sensor);
        return;
    }
    if (sensor->stateFlags & kMemberQueuedDelete) FatalError("Deleted twice!", kPlaneModule, __LINE__);
    if (sensor->stateFlags & kMemberQueuedInsert) ClearEntry(*filling_[kSensorInsert], sensor);
    if (sensor->stateFlags & kMemberQueuedMove) ClearEntry(*filling_[kSensorMove], sensor);
    sensor->stateFlags = (sensor->stateFlags & ~(kMemberQueuedInsert | kMemberQueuedMove)) | kMemberQueuedDelete;
    PushEntry(*filling_[kSensorDelete], sensor);
}

void Plane::BodyMoved(Body* body)
{
    if (!body) return;
    // A body waiting for its insertion has no slot and may not be reported as moved. It does not
    // need to be: Update places and tests each body it inserts, with the shape set by then.
    if (body->slot == -1) {
        if (body->stateFlags & kMemberQueuedDelete) FatalError("Deleted then changed!", kPlaneModule, __LINE__);
        FatalError("Body not belongs", kPlaneModule, __LINE__);
    }
    if (body->stateFlags & kMemberQueuedDelete) FatalError("Deleted then changed!", kPlaneModule, __LINE__);
    // Any number of moves between two updates makes one queue entry. Update clears the flag after
    // the test, which opens the queue to the body again.
    if (body->stateFlags & kMemberQueuedMove) return;
    body->stateFlags |= kMemberQueuedMove;
    PushEntry(*filling_[kBodyMove], body);
}

void Plane::SensorMoved(Sensor* sensor)
{
    if (!sensor) return;
    if (sensor->slot == -1) {
        if (sensor->stateFlags & kMemberQueuedDelete) FatalError("Deleted then changed!", kPlaneModule, __LINE__);
        FatalError("Sensor not belongs", kPlaneModule, __LINE__);
    }
    if (sensor->stateFlags & kMemberQueuedDelete) FatalError("Deleted then changed!", kPlaneModule, __LINE__);
    if (sensor->stateFlags & kMemberQueuedMove) return;
    sensor->stateFlags |= kMemberQueuedMove;
    PushEntry(*filling_[kSensorMove], sensor);
}

// Acts at once, unlike DeleteBody, and leaves the body alive with slot -1 and no flags, ready to
// be attached again.
void Plane::WithdrawBody(Body* body, bool forgetReports)
{
    if (forgetReports) PurgeFromRings(body);
    if (body->stateFlags & kMemberQueuedInsert) ClearEntry(*filling_[kBodyInsert], body);
    if (body->stateFlags & kMemberQueuedMove) ClearEntry(*filling_[kBodyMove], body);
    if (body->stateFlags & kMemberQueuedDelete) ClearEntry(*filling_[kBodyDelete], body);
    // Slot, grid and contacts are released only if the slot array confirms that this body holds
    // the slot, so the slot of another body cannot be freed here.
    if (body->slot >= 0 && body->slot < maxBodies_ && bodies_[static_cast<size_t>(body->slot)] == body) {
        RemoveMember(&bodyGrid_, body);
        // Forgets the old touches, so a body that returns to this plane and still overlaps a
        // sensor is reported to it again.
        ClearColumn(current_, body->slot);
        bodies_[static_cast<size_t>(body->slot)] = nullptr;
        ReleaseBodySlot(body->slot);
    }
    body->slot = -1;
    body->stateFlags = 0;
}

void Plane::WithdrawSensor(Sensor* sensor)
{
    if (sensor->stateFlags & kMemberQueuedInsert) ClearEntry(*filling_[kSensorInsert], sensor);
    if (sensor->stateFlags & kMemberQueuedMove) ClearEntry(*filling_[kSensorMove], sensor);
    if (sensor->stateFlags & kMemberQueuedDelete) ClearEntry(*filling_[kSensorDelete], sensor);
    if (sensor->slot >= 0 && sensor->slot < maxSensors_ && sensors_[static_cast<size_t>(sensor->slot)] == sensor) {
        RemoveMember(&sensorGrid_, sensor);
        ClearRow(current_, sensor->slot);
        sensors_[static_cast<size_t>(sensor->slot)] = nullptr;
        ReleaseSensorSlot(sensor->slot);
    }
    sensor->slot = -1;
    sensor->stateFlags = 0;
}

void Plane::ReleaseBodySlot(int32_t slot)
{
    freeBodySlots_.Push(&slot);
    // The bound falls by one at most and never below 1, so it is an upper limit and not a count:
    // used slots lie below it, but free ones may too. With slots 0 to 4 in use, freeing 2 leaves
    // it at 5, and freeing 4 then makes it 4.
    if (slot == bodyBound_ - 1 && bodyBound_ > 1) --bodyBound_;
}

void Plane::ReleaseSensorSlot(int32_t slot)
{
    freeSensorSlots_.Push(&slot);
    if (slot == sensorBound_ - 1 && sensorBound_ > 1) --sensorBound_;
}

void Plane::ClearColumn(std::vector<uint8_t>& matrix, int32_t bodySlot)
{
    const size_t byte = static_cast<size_t>(bodySlot >> 3);
    // The most significant bit is the lowest slot of a byte. Slot 10 is in byte 1 with mask 0x80
    // >> 2 = 0x20, so keep is 0xDF.
    const auto keep = static_cast<uint8_t>(~(0x80 >> (bodySlot & 7)));
    // The bound starts at 1 even when the plane has room for no sensors; the minimum keeps the
    // loop off an empty matrix. Rows past the bound hold no sensor and are zeroed by ClearRow when
    // a sensor takes them.
    const int32_t rows = std::min(sensorBound_, maxSensors_);
    for (int32_t row = 0; row < rows; ++row) {
        matrix[static_cast<size_t>(row) * static_cast<size_t>(rowBytes_) + byte] &= keep;
    }
}

void Plane::ClearRow(std::vector<uint8_t>& matrix, int32_t sensorSlot)
{
    std::memset(matrix.data() + static_cast<size_t>(sensorSlot) * static_cast<size_t>(rowBytes_), 0,
                static_cast<size_t>(rowBytes_));
}

void Plane::PurgeFromRings(const Body* body)
{
    const int32_t bound = std::min(sensorBound_, maxSensors_);
    for (int32_t slot = 0; slot < bound; ++slot) {
        Sensor* sensor = sensors_[static_cast<size_t>(slot)];
        // Slots below the bound can be empty, hence the null test.
        if (sensor && PtrRingHasItems(sensor->contacts)) PurgeRing(sensor->contacts, body);
    }
}

// Expects the body to be off the processing queues already. With slot -1 its insertion was
// cancelled, so it holds no slot, column or grid place, and only the rings and the object itself
// remain to be dealt with.
void Plane::DestroyBody(Body* body)
{
    if (body->slot != -1) {
        if (body->slot < 0 || body->slot >= bodyBound_) FatalError(">MNB!", kPlaneModule, __LINE__);
        const int32_t slot = body->slot;
        ReleaseBodySlot(slot);
        ClearColumn(current_, slot);
        bodies_[static_cast<size_t>(slot)] = nullptr;
        if (!(body->stateFlags & kMemberQueuedInsert)) RemoveMember(&bodyGrid_, body);
    }
    // Must precede the delete, because the rings hold plain pointers that the sensors' owners read
    // later.
    PurgeFromRings(body);
    body->stateFlags |= kMemberTakenOut;
    delete body;
}

void Plane::DestroySensor(Sensor* sensor)
{
    if (sensor->slot != -1) {
        if (sensor->slot < 0 || sensor->slot >= sensorBound_) FatalError(">MNS!", kPlaneModule, __LINE__);
        const int32_t slot = sensor->slot;
        ReleaseSensorSlot(slot);
        ClearRow(current_, slot);
        sensors_[static_cast<size_t>(slot)] = nullptr;
        if (!(sensor->stateFlags & kMemberQueuedInsert)) RemoveMember(&sensorGrid_, sensor);
    }
    sensor->stateFlags |= kMemberTakenOut;
    delete sensor;
}

// Swapping the queues first means that a request raised while the update runs lands in a filling
// queue and waits for the next update.
void Plane::Update()
{
    // 1. What was queued since the last update is processed now.
    for (int kind = 0; kind < kQueueKinds; ++kind) SwapPtr(filling_[kind], processing_[kind]);

    // 2, 3. Deletions, newest first.
    while (processing_[kSensorDelete]->count > 0) {
        if (auto* sensor = static_cast<Sensor*>(processing_[kSensorDelete]->PopPtr())) DestroySensor(sensor);
    }
    while (processing_[kBodyDelete]->count > 0) {
        if (auto* body = static_cast<Body*>(processing_[kBodyDelete]->PopPtr())) DestroyBody(body);
    }

    // 4. Body insertions, newest first.
    while (processing_[kBodyInsert]->count > 0) {
        auto* body = static_cast<Body*>(processing_[kBodyInsert]->PopPtr());
        if (!body) continue;
        // Deletions have already given their slots back, so a full plane can replace a member
        // within one update.
        if (freeBodySlots_.count == 0) FatalError("Max. bodies!", kPlaneModule, __LINE__);
        // The queue is popped from its end: if A and then B were attached to a fresh plane, B gets
        // slot 0 and A slot 1.
        const int32_t slot = PopSlot(freeBodySlots_);
        if (slot + 1 > bodyBound_) bodyBound_ = slot + 1;
        body->slot = slot;
        bodies_[static_cast<size_t>(slot)] = body;
        ClearColumn(current_, slot);
        body->cellRect = GridCellRect{};
        body->cellCount = 0;
        // -1 marks a body without a place in the grid, and step 9 skips such bodies.
        body->firstCell = -1;
        body->stateFlags &= ~kMemberQueuedInsert;
        body->insertionNumber = ++bodyInsertions_;
        // Goes onto the processing queue, not the filling one, so that the new body is placed and
        // tested in this same update.
        if (!(body->stateFlags & kMemberQueuedMove)) PushEntry(*processing_[kBodyMove], body);
    }

    // 5. Sensor insertions, newest first.
    while (processing_[kSensorInsert]->count > 0) {
        auto* sensor = static_cast<Sensor*>(processing_[kSensorInsert]->PopPtr());
        if (!sensor) continue;
        if (freeSensorSlots_.count == 0) FatalError("Max. sensors!", kPlaneModule, __LINE__);
        const int32_t slot = PopSlot(freeSensorSlots_);
        if (slot + 1 > sensorBound_) sensorBound_ = slot + 1;
        sensor->slot = slot;
        sensors_[static_cast<size_t>(slot)] = sensor;
        // An empty row is copied to previous_ in step 6, so bodies that already overlap the new
        // sensor count as new touches.
        ClearRow(current_, slot);
        sensor->cellRect = GridCellRect{};
        sensor->cellCount = 0;
        sensor->firstCell = -1;
        sensor->stateFlags &= ~kMemberQueuedInsert;
        sensor->insertionNumber = ++sensorInsertions_;
        if (!(sensor->stateFlags & kMemberQueuedMove)) PushEntry(*processing_[kSensorMove], sensor);
    }

    // 6. The contacts before this update's tests.
    const size_t copyBytes = static_cast<size_t>((std::min(bodyBound_, maxBodies_) + 7) / 8);
    const int32_t rows = std::min(sensorBound_, maxSensors_);
    for (int32_t row = 0; row < rows; ++row) {
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(rowBytes_);
        // Has to happen before step 8 clears bits; otherwise a body moving about inside a sensor
        // would be reported again after each move. Copying stops at the body bound: 10 slots need
        // (10 + 7) / 8 = 2 bytes.
        std::memcpy(previous_.data() + at, current_.data() + at, copyBytes);
    }

    // 7. Re-grid the moved members in queue order.
    StackD& bodyMoves = *processing_[kBodyMove];
    StackD& sensorMoves = *processing_[kSensorMove];
    for (int32_t i = 0; i < bodyMoves.count; ++i) {
        if (auto* body = static_cast<Body*>(EntryAt(bodyMoves, i))) {
            // All moved members are re-gridded before the first test, because testing a body walks
            // the sensor grid and testing a sensor walks the body grid.
            RemoveMember(&bodyGrid_, body);
            PlaceMember(&bodyGrid_, body);
        }
    }
    for (int32_t i = 0; i < sensorMoves.count; ++i) {
        if (auto* sensor = static_cast<Sensor*>(EntryAt(sensorMoves, i))) {
            RemoveMember(&sensorGrid_, sensor);
            PlaceMember(&sensorGrid_, sensor);
        }
    }

    // 8. Forget the contacts of whatever moved.
    for (int32_t i = 0; i < bodyMoves.count; ++i) {
        // A set bit makes TestPair return early, so the bits of moved members must go for their
        // pairs to be tested afresh. Pairs in which neither side moved keep theirs.
        if (auto* body = static_cast<Body*>(EntryAt(bodyMoves, i))) ClearColumn(current_, body->slot);
    }
    for (int32_t i = 0; i < sensorMoves.count; ++i) {
        if (auto* sensor = static_cast<Sensor*>(EntryAt(sensorMoves, i))) ClearRow(current_, sensor->slot);
    }

    // 9, 10. Test the moved bodies, then the moved sensors, newest first.
    while (bodyMoves.count > 0) {
        auto* body = static_cast<Body*>(bodyMoves.PopPtr());
        if (!body) continue;
        // A body without cells is not tested; its bits stay cleared, which ends its contacts.
        if (body->firstCell != -1) TestBody(body);
        body->stateFlags = 0;
    }
    while (sensorMoves.count > 0) {
        auto* sensor = static_cast<Sensor*>(sensorMoves.PopPtr());
        if (!sensor) continue;
        if (sensor->firstCell != -1) TestSensor(sensor);
        sensor->stateFlags = 0;
    }
}

void Plane::TestBody(Body* body)
{
    // A sensor spanning several cells turns up once per cell; the stamp lets it be tested once for
    // this body. Bodies are stamped from a separate counter in TestSensor, so the two passes do
    // not mix.
    const auto stamp = static_cast<int32_t>(++bodyTestStamp_);
    const GridCellRect& cells = body->cellRect;
    for (int32_t row = 0; row < cells.rows; ++row) {
        for (int32_t column = 0; column < cells.columns; ++column) {
            // An index from the body grid is used in the sensor grid, which works because both are
            // built from the same gridRect. With 10 columns, firstCell 23 and a 2 by 2 cellRect,
            // the cells are 23, 24, 33 and 34.
            const int32_t cell = body->firstCell + row * sensorGrid_.columns + column;
            GridLink link = sensorGrid_.cells[cell];
            while (link.member) {
                auto* sensor = static_cast<Sensor*>(link.member);
                if (sensor->visitStamp != stamp) {
                    sensor->visitStamp = stamp;
                    TestPair(body, sensor);
                }
                // A member has a separate next link for each chain it is in, and link.slot tells
                // which one continues this cell's chain. A null member ends it.
                link = sensor->nextLinks[link.slot];
            }
        }
    }
}

// The mirror of TestBody, needed for bodies that stayed still while the sensor moved. Pairs
// already found by TestBody are turned away by their bit in TestPair.
void Plane::TestSensor(Sensor* sensor)
{
    const auto stamp = static_cast<int32_t>(++sensorTestStamp_);
    const GridCellRect& cells = sensor->cellRect;
    for (int32_t row = 0; row < cells.rows; ++row) {
        for (int32_t column = 0; column < cells.columns; ++column) {
            const int32_t cell = sensor->firstCell + row * bodyGrid_.columns + column;
            GridLink link = bodyGrid_.cells[cell];
            while (link.member) {
                auto* body = static_cast<Body*>(link.member);
                if (body->visitStamp != stamp) {
                    body->visitStamp = stamp;
                    TestPair(body, sensor);
                }
                link = body->nextLinks[link.slot];
            }
        }
    }
}

void Plane::TestPair(Body* body, Sensor* sensor)
{
    // Row offset plus the byte of the body's column: with 3 bytes per row, sensor slot 2 and body
    // slot 10 give 2 * 3 + 1 = 7.
    const size_t at = static_cast<size_t>(sensor->slot) * static_cast<size_t>(rowBytes_) +
                      static_cast<size_t>(body->slot >> 3);
    const auto bit = static_cast<uint8_t>(0x80 >> (body->slot & 7));
    if (current_[at] & bit) return;
    if (!ShapesOverlap(body->shape, sensor->shape)) return;
    current_[at] |= bit;
    // Only a change from apart to touching is reported. A body that enters is pushed, moving
    // inside pushes nothing, and after an update spent outside its return is pushed again.
    if (!(previous_[at] & bit)) PushPtrRing(body, sensor->contacts);
}
