// The paint list of one view and the base of the painters that draw the
// world's objects into it. The list changes only at the start of a paint pass.
#pragma once

#include <cstdint>
#include <vector>

class ViewContext;

// Made with new by its owner, queued in its context by this constructor and
// deleted by the context once Remove was called.
class Painter {
public:
    explicit Painter(ViewContext* context);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    virtual ~Painter();
    // Right after the painter joined the list.
    virtual void OnInsert() = 0;
    // Draws the painter's object for this frame.
    virtual void Paint() = 0;
    // Right before the painter leaves the list; releases sprites and markers.
    virtual void OnRemove() = 0;
    virtual intptr_t HandleMessage(int32_t code, intptr_t argument);
    // Queues this painter's removal; fatal without a context.
    virtual void Remove();

    Painter* previous = nullptr;
    Painter* next = nullptr;
    // Null when the painter was taken off before it was linked.
    ViewContext* context = nullptr;
};

class ViewContext {
public:
    // capacity is the room reserved for the painters queued between two
    // passes; more are taken by growing.
    ViewContext(void* ownerData, int32_t capacity);
    ViewContext(const ViewContext&) = delete;
    ViewContext& operator=(const ViewContext&) = delete;
    // Destroys the queued removals, then every linked painter (OnRemove
    // first), then the painters still queued for addition (without OnInsert).
    virtual ~ViewContext();

    void Paint();
    // Every linked painter from the first; no early stop.
    void Broadcast(int32_t code, intptr_t argument);
    void AddPainter(Painter* painter);
    void RemovePainter(Painter* painter);
    void FlushRemovals();
    void DestroyPainter(Painter* painter);
    void LinkPainter(Painter* painter);

    Painter* First() const { return firstPainter_; }
    void* OwnerData() const { return ownerData_; }

private:
    Painter* firstPainter_ = nullptr;
    // Cleared entries (null) keep their place.
    std::vector<Painter*> additions_;
    std::vector<Painter*> removals_;
    void* ownerData_ = nullptr;
};
