// Collision planes: which bodies touch which sensors. Every change made during
// a frame is queued; Plane::Update carries the changes out, re-tests the moved
// members through a body grid and a sensor grid and appends each body that
// newly touches a sensor to that sensor's contact ring.
#pragma once

#include "engine/system/cell_grid.h"
#include "engine/system/stack_queue.h"
#include "engine/vos/collision_shape.h"

#include <cstdint>
#include <memory>
#include <vector>

class Plane;

// State flags of a plane member.
constexpr int32_t kMemberQueuedInsert = 1;
constexpr int32_t kMemberQueuedMove = 2;
constexpr int32_t kMemberQueuedDelete = 4;
// Taken out by the plane: only then may the member be destroyed.
constexpr int32_t kMemberTakenOut = 8;

// Capacity of a sensor's contact ring.
constexpr int32_t kContactRingSize = 64;

class PlaneMember : public GridMember {
public:
    explicit PlaneMember(int32_t linkCapacity) : GridMember(linkCapacity) {}

    // The member's GridMember rectangle: asks its shape for the bounds.
    void UpdateGridRect() override { UpdateBounds(); }
    virtual void UpdateBounds() = 0;

    Plane* plane = nullptr;
    // Index in the plane's body or sensor numbering; -1 while not inserted.
    int32_t slot = -1;
    int32_t stateFlags = 0;
    // The plane's insertion count when the member was inserted; -1 before.
    int32_t insertionNumber = -1;
};

// A solid or hittable part of an object. Made with new by its owner, attached
// with AttachToPlane, given up with RemoveFromPlane and deleted by the plane.
class Body : public PlaneMember {
public:
    explicit Body(int32_t linkCapacity);
    // Fatal unless the plane took the body out.
    ~Body() override;

    void UpdateBounds() override;
    // Queues the body for insertion; the owner sets the shape afterwards and
    // before the plane's next update. A body still in a plane is first taken
    // out of it cleanly.
    virtual void AttachToPlane(Plane* target);
    virtual void RemoveFromPlane();
    // To be called whenever the shape changed.
    virtual void MarkMoved();
    virtual intptr_t HandleMessage(int32_t code, intptr_t argument);

    intptr_t userWord = 0;
    CollisionShape* shape = nullptr;
};

// An area that learns of the bodies that start touching it.
class Sensor : public PlaneMember {
public:
    explicit Sensor(int32_t linkCapacity);
    // Fatal unless the plane took the sensor out.
    ~Sensor() override;

    void UpdateBounds() override;
    // As Body::AttachToPlane; also empties the contact ring.
    virtual void AttachToPlane(Plane* target);
    virtual void RemoveFromPlane();
    virtual void MarkMoved();

    // The bodies that newly touch this sensor, oldest first; the owner takes
    // them out in its step. More than 64 before the owner reads lose entries.
    PtrRing ring{kContactRingSize};
    PtrRing* contacts = &ring;
    CollisionShape* shape = nullptr;
};

class Plane {
public:
    // gridRect is in cells of 64 world units: first column, first row,
    // columns, rows.
    Plane(const GridCellRect& gridRect, int32_t maximumBodies, int32_t maximumSensors);
    Plane(const Plane&) = delete;
    Plane& operator=(const Plane&) = delete;
    // Deletes the members queued for deletion (purging the bodies from the
    // contact rings); the members still attached are taken out (slot -1, no
    // plane, taken-out flag) and left to their owners.
    virtual ~Plane();

    void InsertBody(Body* body);
    void InsertSensor(Sensor* sensor);
    void DeleteBody(Body* body);
    void DeleteSensor(Sensor* sensor);
    void BodyMoved(Body* body);
    void SensorMoved(Sensor* sensor);
    void Update();

    // Used by the members' AttachToPlane: takes a member that still belongs to
    // this plane out of it at once (queue entries, slot, grid, contacts). A
    // body that leaves for another plane is also taken out of this plane's
    // contact rings, since that plane may delete it.
    void WithdrawBody(Body* body, bool forgetReports = false);
    void WithdrawSensor(Sensor* sensor);

    int32_t BodyBound() const { return bodyBound_; }
    int32_t SensorBound() const { return sensorBound_; }
    const CellGrid& BodyGrid() const { return bodyGrid_; }
    const CellGrid& SensorGrid() const { return sensorGrid_; }

private:
    enum QueueKind { kBodyInsert, kSensorInsert, kBodyDelete, kSensorDelete, kBodyMove, kSensorMove, kQueueKinds };

    void ReleaseBodySlot(int32_t slot);
    void ReleaseSensorSlot(int32_t slot);
    void ClearColumn(std::vector<uint8_t>& matrix, int32_t bodySlot);
    void ClearRow(std::vector<uint8_t>& matrix, int32_t sensorSlot);
    void PurgeFromRings(const Body* body);
    void TestBody(Body* body);
    void TestSensor(Sensor* sensor);
    void TestPair(Body* body, Sensor* sensor);
    void DestroyBody(Body* body);
    void DestroySensor(Sensor* sensor);

    std::unique_ptr<StackD> queueStore_[2 * kQueueKinds];
    StackD* filling_[kQueueKinds] = {};
    StackD* processing_[kQueueKinds] = {};
    StackD freeBodySlots_;
    StackD freeSensorSlots_;
    int32_t maxSensors_ = 0;
    int32_t maxBodies_ = 0;
    int32_t sensorBound_ = 1;
    int32_t bodyBound_ = 1;
    CellGrid bodyGrid_;
    CellGrid sensorGrid_;
    // Rows of sensor slots, one bit per body slot, most significant bit first.
    int32_t rowBytes_ = 0;
    std::vector<uint8_t> current_;
    std::vector<uint8_t> previous_;
    int32_t bodyInsertions_ = 0;
    int32_t sensorInsertions_ = 0;
    uint32_t bodyTestStamp_ = 0;
    uint32_t sensorTestStamp_ = 0;
    // The inserted members by slot.
    std::vector<Body*> bodies_;
    std::vector<Sensor*> sensors_;
};
