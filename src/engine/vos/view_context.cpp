/*
 * Keeps a view's painters in a linked list and draws them in list order. Adding and removing only
 * fill two queues, which Paint empties before it draws, so the list holds still while painters
 * run. Removal ends in DestroyPainter, which unlinks and deletes. The context field tells it
 * whether a painter needs OnRemove and unlinking; it is null for painters whose addition was
 * cancelled.
 */
#include "engine/vos/view_context.h"

#include "engine/system/fatal.h"

#include <algorithm>

namespace {

const char kModule[] = ".\\VOS\\context";

int32_t FindEntry(const std::vector<Painter*>& array, const Painter* painter)
{
    for (size_t i = 0; i < array.size(); ++i) {
        if (array[i] == painter) return static_cast<int32_t>(i);
    }
    return -1;
}

Painter* PopLast(std::vector<Painter*>& array)
{
    Painter* painter = array.back();
    array.pop_back();
    return painter;
}

} // namespace

// Painter

Painter::Painter(ViewContext* owner)
{
    // Only queued here: OnInsert is virtual and could not reach the derived class while this base
    // constructor runs.
    if (owner) owner->AddPainter(this);
}

Painter::~Painter() = default;

intptr_t Painter::HandleMessage(int32_t, intptr_t) { return 0; }

void Painter::Remove()
{
    if (!context) FatalError("Could not delete painter with NULL context!", kModule, __LINE__);
    context->RemovePainter(this);
}

// ViewContext

ViewContext::ViewContext(void* ownerData, int32_t capacity) : ownerData_(ownerData)
{
    size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    additions_.reserve(room);
    removals_.reserve(room);
}

ViewContext::~ViewContext()
{
    FlushRemovals();
    // Remove queues the painter without unlinking it, so next stays valid for the walk; the flush
    // afterwards does the deleting.
    for (Painter* painter = firstPainter_; painter; painter = painter->next) painter->Remove();
    FlushRemovals();
    // Painters queued for addition (and any queued by the destructors above)
    // were never linked: delete them without OnInsert or OnRemove.
    while (!additions_.empty()) {
        while (!additions_.empty()) {
            if (Painter* painter = PopLast(additions_)) {
                // A null context makes DestroyPainter skip OnRemove and the unlinking.
                painter->context = nullptr;
                removals_.push_back(painter);
            }
        }
        FlushRemovals();
    }
}

void ViewContext::Paint()
{
    FlushRemovals();
    while (!additions_.empty()) {
        // Taken newest first and linked at the front, so additions keep their order ahead of older
        // painters: X in the list with A and B queued gives A, B, X.
        if (Painter* painter = PopLast(additions_)) LinkPainter(painter);
    }
    for (Painter* painter = firstPainter_; painter; painter = painter->next) painter->Paint();
}

void ViewContext::Broadcast(int32_t code, intptr_t argument)
{
    for (Painter* painter = firstPainter_; painter; painter = painter->next) {
        painter->HandleMessage(code, argument);
    }
}

void ViewContext::AddPainter(Painter* painter)
{
    if (!painter || FindEntry(additions_, painter) >= 0) return;
    additions_.push_back(painter);
    painter->context = this;
}

void ViewContext::RemovePainter(Painter* painter)
{
    if (!painter) return;
    int32_t addition = FindEntry(additions_, painter);
    if (addition >= 0) {
        // Nulled in place; Paint skips the gap. As the context is cleared too, a second Remove on
        // this painter is fatal.
        additions_[static_cast<size_t>(addition)] = nullptr;
        painter->context = nullptr;
        removals_.push_back(painter);
        return;
    }
    if (FindEntry(removals_, painter) < 0) removals_.push_back(painter);
}

void ViewContext::FlushRemovals()
{
    // The size is read anew each round, so removals queued by OnRemove or a destructor are handled
    // in the same flush.
    while (!removals_.empty()) {
        if (Painter* painter = PopLast(removals_)) DestroyPainter(painter);
    }
}

void ViewContext::DestroyPainter(Painter* painter)
{
    if (!painter) return;
    if (painter->context == this) {
        // Called while the painter is still linked, so its neighbours and context can still be
        // reached.
        painter->OnRemove();
        if (painter->previous) {
            painter->previous->next = painter->next;
        } else if (firstPainter_ == painter) {
            firstPainter_ = painter->next;
        }
        if (painter->next) painter->next->previous = painter->previous;
        painter->previous = nullptr;
        painter->next = nullptr;
    }
    delete painter;
    // A removal asked again from its own OnRemove or destructor must not
    // destroy it a second time.
    std::replace(removals_.begin(), removals_.end(), painter, static_cast<Painter*>(nullptr));
}

void ViewContext::LinkPainter(Painter* painter)
{
    if (!painter) return;
    painter->previous = nullptr;
    painter->next = firstPainter_;
    if (firstPainter_) firstPainter_->previous = painter;
    firstPainter_ = painter;
    painter->context = this;
    // Comes last, so the painter is fully linked when its own code runs.
    painter->OnInsert();
}
