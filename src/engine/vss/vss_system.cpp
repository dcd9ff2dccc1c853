/*
 * Redraws just the changed parts of a screen that shows sprites in priority order. Changes gather
 * in a linked list of dirty sprites and an array of extra rectangles. When an Unlock brings the
 * lock count to 0, Update feeds them to the zone merger, gets pixel memory from the screen for the
 * resulting bands and areas, draws the sprites found in the grid into it and presents it. Grid
 * places, removals and deletions take effect only while the dirty list is processed, so a change
 * is not complete until an update has run.
 */
#include "engine/vss/vss_system.h"

#include "engine/system/fatal.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_pattern.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

const char kModule[] = ".\\vss\\vss_main";

// Keeps the size of a union of far-apart rectangles from wrapping: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Counts in unsigned arithmetic because signed overflow is undefined; 2147483647 is followed by
// -2147483648.
int32_t NextSequence(int32_t* counter)
{
    const int32_t value = *counter;
    *counter = static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
    return value;
}

} // namespace

// Feeds the system's dirty-rectangle sequence to the zone merger and takes
// its zones back.
class VSS_System::ZoneFeed final : public ZoneClient {
public:
    explicit ZoneFeed(VSS_System& system) : system_(system) {}
    bool NextDirtyRect(RectLTRB* out) override { return system_.NextDirtyRect(out); }
    void AddZoneBand(int32_t top, int32_t bottom) override { system_.AddZoneBand(top, bottom); }
    void AddZoneArea(int32_t left, int32_t right) override { system_.AddZoneArea(left, right); }

private:
    VSS_System& system_;
};

VSS_System::VSS_System(const RectXYWH& gridRect, int32_t cellShift, int32_t cellSize, int32_t capacity)
    : capacity_(std::max(1, capacity)),
      grid_(gridRect.x, gridRect.y, gridRect.w, gridRect.h, cellShift, cellSize)
{
    areas_.resize(static_cast<size_t>(capacity_) * kVssAreasPerCapacity);
    zoneRects_.resize(static_cast<size_t>(capacity_));
    zoneSort_.resize(2 * static_cast<size_t>(capacity_) + 1);
    zoneLimit_ = 2 * capacity_;
    bands_.resize(1);
    bands_[0].top = kZoneBandEnd;
}

VSS_System::~VSS_System()
{
    // Completes the removals still on the list, with the deletions they ask for. The queued
    // patterns then go regardless of when they were queued.
    CommitDirtyList();
    FreeDuePatterns(true);
}

void VSS_System::DrawPattern(VSS_Pattern* pattern, const ScreenArea& area, const RectXYWH& part, int32_t dx,
                             int32_t dy)
{
    pattern->Draw(part, area.pixels + static_cast<ptrdiff_t>(dy) * area.pitch + dx, area.pitch);
}

void VSS_System::SizeZoneTables(int32_t width, int32_t height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // Two entries more than the height: 240 lines give 242, of which AddZoneBand fills at most
    // 241, so one is left for the end band.
    bands_.assign(static_cast<size_t>(height) + 2, ZoneBand{});
    bands_[0].top = kZoneBandEnd;
    spansA_.assign(2 * static_cast<size_t>(width), ZoneSpan{});
    spansB_.assign(2 * static_cast<size_t>(width), ZoneSpan{});
    sizedWidth_ = width;
    sizedHeight_ = height;
}

void VSS_System::SetScreen(VSS_Screen* screen)
{
    if (screen) {
        SizeZoneTables(screen->GetWidth(), screen->GetHeight());
        seenRedrawRequests_ = screen->RedrawRequests();
    } else {
        bands_.assign(1, ZoneBand{});
        bands_[0].top = kZoneBandEnd;
        spansA_.clear();
        spansB_.clear();
        sizedWidth_ = sizedHeight_ = -1;
    }
    // Set together with screen_ before the Lock and Unlock pair, which starts an update at once if
    // nobody else holds the lock; that update then repaints the whole clip rectangle.
    fullRedraw_ = 1;
    screen_ = screen;
    Lock();
    Unlock();
}

void VSS_System::AddSprite(int32_t priority, Sprite* sprite)
{
    if (sprite->owner) FatalError("Sprite already belongs to VSS!", kModule, __LINE__);
    Lock();
    sprite->priority = priority;
    // Sequence decides between equal priorities: the later sprite has the larger number and is
    // drawn over the earlier one.
    sprite->sequence = NextSequence(&sequenceCounter_);
    LinkSprite(sprite);
    Unlock();
}

void VSS_System::AddSpriteBehind(int32_t priority, Sprite* sprite)
{
    if (sprite->owner) FatalError("Sprite already belongs to VSS!", kModule, __LINE__);
    Lock();
    sprite->priority = priority;
    // Negated so that newer sprites sort first: counter values 5 and 6 become -5 and -6, and the
    // second is drawn behind the first.
    sprite->sequence = static_cast<int32_t>(0u - static_cast<uint32_t>(NextSequence(&sequenceCounter_)));
    LinkSprite(sprite);
    Unlock();
}

// Called with the lock held. The sprite enters the grid only when the dirty list is processed.
// kSpriteOnList must match its place on that list, or InvalidateSprite would link it a second
// time.
void VSS_System::LinkSprite(Sprite* sprite)
{
    sprite->owner = this;
    sprite->recorded = sprite->Rect();
    sprite->lastDrawn = sprite->recorded;
    sprite->dirtyLink = dirtyHead_;
    dirtyHead_ = sprite;
    sprite->flags = kSpriteNew | kSpriteOnList;
}

// Priority is compared only while an update builds its tree, so it is enough to have the sprite's
// place redrawn.
void VSS_System::SetSpritePriority(int32_t priority, Sprite* sprite)
{
    sprite->priority = priority;
    InvalidateSprite(sprite);
}

// With deleteFlag set, the caller must treat the sprite as gone: it is deleted at once if it has
// no system, otherwise in an update of its owner, which the last Unlock may start.
void VSS_System::RemoveSprite(Sprite* sprite, int deleteFlag)
{
    VSS_System* owner = sprite->owner;
    if (!owner) {
        if (deleteFlag) delete sprite;
        return;
    }
    if (sprite->flags & kSpriteRemoved) FatalError("Sprite already deleted!!", kModule, __LINE__);
    // Held locked so that the update which lets the sprite go runs only once
    // everything here is done with it.
    owner->Lock();
    sprite->flags |= kSpriteRemoved;
    sprite->deleteOnRemoval = deleteFlag;
    sprite->SetPattern(nullptr, 0);
    // A sprite that showed no pattern was not invalidated by SetPattern.
    if (!(sprite->flags & kSpriteOnList)) owner->InvalidateSprite(sprite);
    owner->Unlock();
}

// Deletes the pattern after the first update that begins later than this call: queued at serial 7,
// it goes at the end of update 8. Queuing it again renews the serial, since a second entry would
// delete it twice.
void VSS_System::FreePatternAfterUpdate(VSS_Pattern* pattern)
{
    if (!pattern) return;
    for (PatternToFree& p : patternsToFree_) {
        if (p.pattern == pattern) {
            p.queuedAt = updateSerial_;
            return;
        }
    }
    patternsToFree_.push_back({pattern, updateSerial_});
}

// The first change since the last processing saves the old place in lastDrawn; further ones
// replace only recorded. Moving from x = 10 to 20 and then 30 under one lock leaves 10 and 30, the
// two places to repaint.
void VSS_System::InvalidateSprite(Sprite* sprite)
{
    Lock();
    if (!(sprite->flags & kSpriteOnList)) {
        sprite->lastDrawn = sprite->recorded;
        sprite->recorded = sprite->Rect();
        sprite->dirtyLink = dirtyHead_;
        dirtyHead_ = sprite;
        sprite->flags |= kSpriteOnList;
    } else {
        sprite->recorded = sprite->Rect();
    }
    Unlock();
}

// A pending hide is cancelled instead of being followed by a show, so hiding and showing under one
// lock leaves neither flag set.
void VSS_System::MarkShown(Sprite* sprite)
{
    if (sprite->flags & kSpriteHidePending) {
        sprite->flags &= ~kSpriteHidePending;
    } else {
        sprite->flags |= kSpriteShowPending;
    }
    InvalidateSprite(sprite);
}

// The counterpart of MarkShown. After a cancelled show the grid may hold a sprite whose
// showCounter is negative; CollectSprites passes over it.
void VSS_System::MarkHidden(Sprite* sprite)
{
    if (sprite->flags & kSpriteShowPending) {
        sprite->flags &= ~kSpriteShowPending;
    } else {
        sprite->flags |= kSpriteHidePending;
    }
    InvalidateSprite(sprite);
}

void VSS_System::AddDirtyRect(const RectXYWH& rect)
{
    Lock();
    if (extraCount_ < kVssExtraRects) {
        extra_[static_cast<size_t>(extraCount_++)] = rect;
    } else if (!RectIsEmpty(rect)) {
        RectXYWH& last = extra_[kVssExtraRects - 1];
        // An empty rectangle still has a position, which would stretch the union, so it is
        // replaced instead.
        if (RectIsEmpty(last)) {
            last = rect;
        } else {
            // The array is full, so the last entry grows to enclose both: x 0 to 10 and x 50 to 60
            // become x = 0, w = 60. More is redrawn than changed, but no change is lost.
            const int64_t left = std::min<int64_t>(last.x, rect.x);
            const int64_t top = std::min<int64_t>(last.y, rect.y);
            const int64_t right = std::max(int64_t{last.x} + last.w, int64_t{rect.x} + rect.w);
            const int64_t bottom = std::max(int64_t{last.y} + last.h, int64_t{rect.y} + rect.h);
            last = RectXYWH{static_cast<int32_t>(left), static_cast<int32_t>(top), Clamp32(right - left),
                            Clamp32(bottom - top)};
        }
    }
    Unlock();
}

// The count runs downwards: 0 is unlocked and -1 is one holder. The result is 1 for the outermost
// Lock and 0 for a nested one.
int VSS_System::Lock()
{
    --lockCount_;
    return lockCount_ >= -1 ? 1 : 0;
}

// Only a return to exactly 0 starts an update; a nested pair that ends at -1 leaves it to the
// outer Unlock. The result is 1 only when there were more Unlocks than Locks.
int VSS_System::Unlock()
{
    ++lockCount_;
    // A change made while this system's own update draws (from a soft timer)
    // waits for the next update instead of starting one inside it.
    if (lockCount_ == 0 && !updating_) Update();
    return lockCount_ > 0 ? 1 : 0;
}

bool VSS_System::ClipToGrid(const RectXYWH& rect, RectXYWH* out) const
{
    if (RectIsEmpty(rect)) return false;
    // The grid's extent follows from its cells: shift 5, first column -2 and 4 columns cover x
    // from -64 up to, but not including, 64. The sums are 64-bit so that x + w cannot overflow.
    const int64_t cell = int64_t{1} << grid_.cellShift;
    const int64_t gridLeft = int64_t{grid_.firstColumn} * cell;
    const int64_t gridTop = int64_t{grid_.firstRow} * cell;
    const int64_t gridRight = gridLeft + int64_t{grid_.columns} * cell; // exclusive
    const int64_t gridBottom = gridTop + int64_t{grid_.rows} * cell;
    const int64_t left = std::max<int64_t>(rect.x, gridLeft);
    const int64_t top = std::max<int64_t>(rect.y, gridTop);
    const int64_t right = std::min(int64_t{rect.x} + rect.w, gridRight);
    const int64_t bottom = std::min(int64_t{rect.y} + rect.h, gridBottom);
    if (right <= left || bottom <= top) return false;
    *out = RectXYWH{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                    static_cast<int32_t>(bottom - top)};
    return true;
}

void VSS_System::PlaceInGrid(Sprite* sprite)
{
    // A sprite wholly outside the grid gets no cell, so CollectSprites does not find it and it is
    // not drawn.
    RectXYWH inside;
    if (ClipToGrid(sprite->Rect(), &inside)) PlaceMember(&grid_, sprite);
}

// Takes the head off the list and applies its change to the grid. With yield it also stores up to
// two rectangles in pending_, which the caller must have emptied. The list must not be empty.
void VSS_System::ProcessDirtySprite(bool yield)
{
    Sprite* sprite = dirtyHead_;
    dirtyHead_ = sprite->dirtyLink;
    sprite->dirtyLink = nullptr;
    // Done in every case, before a possible delete, so that no cell keeps a pointer to a deleted
    // sprite. A sprite that stays is placed again below.
    RemoveMember(&grid_, sprite);
    sprite->flags &= ~kSpriteOnList;
    const uint32_t flags = sprite->flags;
    sprite->flags = 0;

    if (flags == 0) {
        // Moved, resized or repainted in place.
        if (yield) {
            pending_[pendingEnd_++] = sprite->recorded;
            // A sprite repainted in place yields its rectangle once; a moved one also yields the
            // place it left.
            if (!(sprite->lastDrawn == sprite->recorded)) pending_[pendingEnd_++] = sprite->lastDrawn;
        }
        PlaceInGrid(sprite);
    } else if (flags & (kSpriteRemoved | kSpriteHidePending)) {
        if (yield) pending_[pendingEnd_++] = sprite->lastDrawn;
        if (flags & kSpriteRemoved) {
            // AddSprite accepts a sprite only without an owner, so a removed sprite that is not
            // deleted can be added again.
            sprite->owner = nullptr;
            const int32_t doDelete = sprite->deleteOnRemoval;
            sprite->deleteOnRemoval = 0;
            if (doDelete) delete sprite;
        }
    } else {
        // Shown or new.
        if (yield) pending_[pendingEnd_++] = sprite->recorded;
        if (sprite->showCounter >= 0) PlaceInGrid(sprite);
    }
}

// Applies the changes without yielding rectangles, for updates that redraw everything or have no
// screen.
void VSS_System::CommitDirtyList()
{
    while (dirtyHead_) ProcessDirtySprite(false);
}

// Hands out stored rectangles first, then the extra ones from last to first, then processes the
// next dirty sprite. The grid is therefore up to date only once this has returned false.
bool VSS_System::NextDirtyRect(RectLTRB* out)
{
    for (;;) {
        RectXYWH candidate;
        if (pendingBegin_ < pendingEnd_) {
            candidate = pending_[pendingBegin_++];
        } else if (extraCursor_ > 0) {
            candidate = extra_[static_cast<size_t>(--extraCursor_)];
        } else if (dirtyHead_) {
            pendingBegin_ = pendingEnd_ = 0;
            ProcessDirtySprite(true);
            continue;
        } else {
            return false;
        }
        // RedrawSprites queues the covered rectangle as a whole, so what lies inside it needs no
        // entry of its own.
        if (RectInsideStrict(candidate, coveredRect)) continue;
        if (IntersectRectsLTRB(candidate, clip_, out)) return true;
    }
}

void VSS_System::BeginZones()
{
    bandCount_ = 0;
    areaSlot_ = 0;
    zoneOverflow_ = false;
}

void VSS_System::AddZoneBand(int32_t top, int32_t bottom)
{
    if (zoneOverflow_) return;
    // Room for this band and the end band; for the end slot of the previous
    // band's areas and still one end slot after it.
    if (static_cast<size_t>(bandCount_) + 2 > bands_.size() || static_cast<size_t>(areaSlot_) + 2 > areas_.size()) {
        zoneOverflow_ = true;
        return;
    }
    // Each band's areas form a run in areas_ closed by an entry with null pixels. Closing the
    // previous run here leaves slot 0 as a mere end mark and starts the first band at slot 1.
    // Bands keep pointers into areas_, so it must not be resized while they are in use.
    areas_[static_cast<size_t>(areaSlot_)].pixels = nullptr;
    ++areaSlot_;
    bands_[static_cast<size_t>(bandCount_++)] = ZoneBand{top, bottom, 0, &areas_[static_cast<size_t>(areaSlot_)]};
}

void VSS_System::AddZoneArea(int32_t left, int32_t right)
{
    if (zoneOverflow_ || bandCount_ == 0) return;
    // Room for the most areas a screen writes and an end slot after them.
    if (static_cast<size_t>(areaSlot_) + kVssMaxAreasPerZone + 1 > areas_.size()) {
        zoneOverflow_ = true;
        return;
    }
    const ZoneBand& band = bands_[static_cast<size_t>(bandCount_ - 1)];
    const int written = screen_->AllocArea(RectLTRB{left, band.top, right, band.bottom},
                                           &areas_[static_cast<size_t>(areaSlot_)]);
    // The clamp keeps areaSlot_ within the room checked above, whatever AllocArea returns.
    areaSlot_ += std::clamp(written, 0, static_cast<int>(kVssMaxAreasPerZone));
}

// Both writes fit because AddZoneBand and AddZoneArea keep a slot free for them. DrawSprite and
// PresentZones stop at the null pixels.
void VSS_System::EndZones()
{
    areas_[static_cast<size_t>(areaSlot_)].pixels = nullptr;
    bands_[static_cast<size_t>(bandCount_)] = ZoneBand{kZoneBandEnd, kZoneBandEnd, 0, nullptr};
}

void VSS_System::Update()
{
    updating_ = true;
    // Raised before drawing, so that a pattern queued during this update waits for the next one.
    ++updateSerial_;
    RunUpdate();
    updating_ = false;
    // Comes after updating_ is cleared, so that pattern destructors can start updates.
    FreeDuePatterns(false);
}

void VSS_System::RunUpdate()
{
    if (!screen_) {
        // Without a screen, sprites still enter and leave the grid and removals are completed;
        // only the drawing is left out.
        CommitDirtyList();
        extraCount_ = 0;
        return;
    }
    if (screen_->GetWidth() != sizedWidth_ || screen_->GetHeight() != sizedHeight_) {
        SizeZoneTables(screen_->GetWidth(), screen_->GetHeight());
    }
    clip_ = screen_->ClipRect();
    // A screen that could not show everything of an earlier frame asks for a
    // whole redraw.
    const uint32_t requests = screen_->RedrawRequests();
    if (requests != seenRedrawRequests_) {
        seenRedrawRequests_ = requests;
        fullRedraw_ = 1;
    }

    BeginZones();
    if (fullRedraw_) {
        fullRedraw_ = 0;
        if (!RectIsEmpty(clip_)) {
            // Band and area limits are inclusive: a clip of y = 0 and h = 240 gives the band 0 to
            // 239.
            AddZoneBand(clip_.y, Clamp32(int64_t{clip_.y} + clip_.h - 1));
            AddZoneArea(clip_.x, Clamp32(int64_t{clip_.x} + clip_.w - 1));
        }
        CommitDirtyList();
    } else {
        extraCursor_ = extraCount_;
        pendingBegin_ = pendingEnd_ = 0;
        ZoneStorage storage{zoneRects_.data(), capacity_, zoneSort_.data(), spansA_.data(), spansB_.data(),
                            static_cast<int32_t>(spansA_.size())};
        ZoneFeed feed(*this);
        const ZoneResult result = MergeZones(storage, zoneLimit_, feed);
        if (result.overflow || zoneOverflow_) {
            // More than the storage holds: give back what the screen handed
            // out and redraw one band over everything that changed.
            if (areaSlot_ > 0) screen_->EndFrame();
            // Also clears zoneOverflow_, without which the two calls below would do nothing.
            BeginZones();
            AddZoneBand(result.bounds.top, result.bounds.bottom);
            AddZoneArea(result.bounds.left, result.bounds.right);
        }
    }
    extraCount_ = 0;
    // An empty covered rectangle ends the skipping in NextDirtyRect, so it holds for one update
    // only.
    coveredRect.w = 0;
    EndZones();
    // Without a band no area was requested, so there is no frame to end.
    if (bandCount_ == 0) return;

    CollectSprites();
    if (!treeRoot_) {
        screen_->EndFrame();
        return;
    }
    DrawTree(treeRoot_);
    PresentZones();
    screen_->EndFrame();
}

void VSS_System::CollectSprites()
{
    // A new stamp for each update marks the sprites already met without resetting any: a sprite
    // lying in four cells is found four times but inserted once.
    ++generation_;
    treeRoot_ = nullptr;
    if (RectIsEmpty(clip_)) return;
    const int32_t shift = grid_.cellShift;
    // The cells under the clip rectangle, clamped to the grid.
    const int64_t col0 = std::max<int64_t>(int64_t{clip_.x} >> shift, grid_.firstColumn);
    const int64_t row0 = std::max<int64_t>(int64_t{clip_.y} >> shift, grid_.firstRow);
    const int64_t col1 =
        std::min<int64_t>((int64_t{clip_.x} + clip_.w - 1) >> shift, int64_t{grid_.firstColumn} + grid_.columns - 1);
    const int64_t row1 =
        std::min<int64_t>((int64_t{clip_.y} + clip_.h - 1) >> shift, int64_t{grid_.firstRow} + grid_.rows - 1);
    const int32_t stamp = static_cast<int32_t>(generation_);
    RectXYWH meet;
    for (int64_t row = row0; row <= row1; ++row) {
        for (int64_t col = col0; col <= col1; ++col) {
            // Cells are numbered row by row from the grid's corner: with first row and column -2
            // and 4 columns, row 0, column 1 is cell 2 x 4 + 3 = 11.
            const int64_t cell = (row - grid_.firstRow) * grid_.columns + (col - grid_.firstColumn);
            // A sprite has a separate link for each cell it lies in; link.slot says which one
            // continues this cell's list.
            for (GridLink link = grid_.cells[cell]; link.member; link = link.member->nextLinks[link.slot]) {
                Sprite* sprite = static_cast<Sprite*>(link.member);
                if (sprite->visitStamp == stamp) continue;
                sprite->visitStamp = stamp;
                if (sprite->showCounter >= 0 && IntersectRects(sprite->Rect(), clip_, &meet)) InsertInTree(sprite);
            }
        }
    }
}

// Orders by priority, then sequence, smaller to the left. The child links are cleared first
// because they still hold the tree of an earlier update. The tree is not balanced.
void VSS_System::InsertInTree(Sprite* sprite)
{
    sprite->treeLeft = sprite->treeRight = nullptr;
    if (!treeRoot_) {
        treeRoot_ = sprite;
        return;
    }
    Sprite* at = treeRoot_;
    for (;;) {
        const bool left = sprite->priority < at->priority ||
                          (sprite->priority == at->priority && sprite->sequence < at->sequence);
        Sprite*& next = left ? at->treeLeft : at->treeRight;
        if (!next) {
            next = sprite;
            return;
        }
        at = next;
    }
}

// Visits the tree in order, so higher priorities are painted over lower ones. Only left branches
// recurse; right ones are followed by the loop.
void VSS_System::DrawTree(Sprite* node)
{
    while (node) {
        DrawTree(node->treeLeft);
        DrawSprite(node);
        node = node->treeRight;
    }
}

void VSS_System::DrawSprite(Sprite* sprite)
{
    // The check on bandCount_ also protects end[-1] below.
    if (bandCount_ == 0 || !sprite->pattern) return;
    const RectXYWH rect = sprite->Rect();
    const int64_t left = rect.x;
    const int64_t right = int64_t{rect.x} + rect.w - 1;
    const int64_t top = rect.y;
    const int64_t bottom = int64_t{rect.y} + rect.h - 1;
    const ZoneBand* first = bands_.data();
    const ZoneBand* end = first + bandCount_;
    if (top > end[-1].bottom || bottom < first->top) return;
    // The search relies on bands sorted from top to bottom. With bands 0-9, 20-29 and 40-49, a
    // sprite from 25 to 45 starts at the second and stops after the third.
    const ZoneBand* band =
        std::partition_point(first, end, [top](const ZoneBand& b) { return int64_t{b.bottom} < top; });
    for (; band < end && band->top <= bottom; ++band) {
        for (const ScreenArea* area = band->areas; area->pixels; ++area) {
            if (area->right < left || area->left > right) continue;
            // A soft timer running inside the drawing may have taken the
            // sprite's pattern away.
            VSS_Pattern* pattern = sprite->pattern;
            if (!pattern) return;
            RectXYWH piece;
            if (!IntersectRectClip(rect, RectLTRB{area->left, area->top, area->right, area->bottom}, &piece)) continue;
            // The part is relative to the sprite, dx and dy to the area: a sprite at x = 100 cut
            // by an area starting at 110 gives part.x = 10 and dx = 0.
            DrawPattern(pattern, *area, RectXYWH{piece.x - rect.x, piece.y - rect.y, piece.w, piece.h},
                        piece.x - area->left, piece.y - area->top);
        }
    }
}

// Runs after the whole tree is drawn, so an area is presented with all its sprites in it.
void VSS_System::PresentZones()
{
    for (int32_t b = 0; b < bandCount_; ++b) {
        for (const ScreenArea* area = bands_[static_cast<size_t>(b)].areas; area->pixels; ++area) {
            screen_->PresentArea(*area);
        }
    }
}

void VSS_System::FreeDuePatterns(bool all)
{
    if (patternsToFree_.empty()) return;
    // Taken out first: a pattern's destructor may run updates of its own.
    std::vector<VSS_Pattern*> due;
    // The predicate also collects the due patterns, which works because remove_if applies it
    // exactly once to each entry.
    auto keep = std::remove_if(patternsToFree_.begin(), patternsToFree_.end(), [&](const PatternToFree& p) {
        if (!all && p.queuedAt >= updateSerial_) return false;
        due.push_back(p.pattern);
        return true;
    });
    patternsToFree_.erase(keep, patternsToFree_.end());
    for (VSS_Pattern* pattern : due) delete pattern;
}
