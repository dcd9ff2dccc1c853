// The sprite system of one screen layer: it keeps a set of sprites in a cell
// grid and keeps its screen up to date by redrawing only what changed. Every
// change to a sprite and every extra dirty rectangle is collected while the
// system is locked; when the lock count returns to 0 the update computes the
// changed zones, redraws every visible sprite that meets them, back to front,
// into the screen's areas, presents the areas and ends the frame.
//
// Each system keeps the working state of its own update, so an update of
// another system may run in the middle of this one (the blitters reach the
// poll point on every row). Changes made to this system while its own update
// draws wait for its next update.
#pragma once

#include "engine/system/cell_grid.h"
#include "engine/vss/rect.h"
#include "engine/vss/screen.h"
#include "engine/vss/zones.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class Sprite;
class VSS_Pattern;

// One band of rows of an update's zones. Its areas lie one after another from
// areas on and end with an area whose pixel pointer is null; the band table
// ends with a band whose top is kZoneBandEnd.
struct ZoneBand {
    int32_t top = 0;    // inclusive
    int32_t bottom = 0; // inclusive
    int32_t spare = 0;
    ScreenArea* areas = nullptr;
};
constexpr int32_t kZoneBandEnd = 0xFFFFFF;

constexpr int32_t kVssExtraRects = 40;
// Areas per unit of capacity in the area store.
constexpr int32_t kVssAreasPerCapacity = 16;
// The most areas a screen writes for one zone.
constexpr int32_t kVssMaxAreasPerZone = 4;

class VSS_System {
public:
    // gridRect is in cells (first column, first row, columns, rows); a sprite
    // at pixel x lies in cell x >> cellShift. The capacity sizes the zone
    // storage: it bounds the dirty rectangles of one update that are merged
    // exactly, not the number of sprites.
    VSS_System(const RectXYWH& gridRect, int32_t cellShift, int32_t cellSize, int32_t capacity);
    // Draws one part of a pattern into an area, its top-left at (dx, dy).
    virtual void DrawPattern(VSS_Pattern* pattern, const ScreenArea& area, const RectXYWH& part, int32_t dx,
                             int32_t dy);
    // The sprites are not deleted (they must have been removed), but removals
    // still pending are carried out, and the patterns waiting to be freed are.
    virtual ~VSS_System();
    VSS_System(const VSS_System&) = delete;
    VSS_System& operator=(const VSS_System&) = delete;

    // A screen (or none, which stops all drawing). The next update redraws
    // the whole screen; it runs at once unless the system is locked.
    void SetScreen(VSS_Screen* screen);
    VSS_Screen* Screen() const { return screen_; }

    // In front of the sprites of that priority added so far. Fatal when the
    // sprite belongs to a sprite system already.
    void AddSprite(int32_t priority, Sprite* sprite);
    // Behind the sprites of that priority added so far.
    void AddSpriteBehind(int32_t priority, Sprite* sprite);
    // The new order shows at the next update.
    void SetSpritePriority(int32_t priority, Sprite* sprite);
    // Takes the sprite out: its last place is redrawn without it at the next
    // update, which also lets it go and, with deleteFlag, deletes it. The
    // sprite's pattern is let go at once and may be deleted after the call;
    // the sprite must not be deleted by the caller before that update. A
    // sprite that belongs to no system is deleted at once with deleteFlag.
    void RemoveSprite(Sprite* sprite, int deleteFlag);
    // Deletes the pattern after this system's next update has finished (not
    // the one drawing now, if any), when it can no longer be drawing it.
    void FreePatternAfterUpdate(VSS_Pattern* pattern);

    // Called by the sprites for every change.
    void InvalidateSprite(Sprite* sprite);
    void MarkShown(Sprite* sprite);
    void MarkHidden(Sprite* sprite);

    // A rectangle to redraw at the next update, in this system's coordinates.
    // Beyond 40 in one update, the 40th grows to cover the later ones.
    void AddDirtyRect(const RectXYWH& rect);

    // Returns 1 when the count is -1 or more after the call, 0 deeper.
    int Lock();
    // Runs the update when the count returns to 0. Returns 1 when the count
    // is above 0 (more unlocks than locks), else 0.
    int Unlock();

    // Redrawn whole by the caller in this update: a dirty rectangle lying
    // strictly inside it is skipped. Disabled (width 0) after every update.
    RectXYWH coveredRect;

    // The rectangle clipped to the part of the plane that the grid covers;
    // false when nothing of it is inside.
    bool ClipToGrid(const RectXYWH& rect, RectXYWH* out) const;

    // ---- Inspection, for tests ----
    int32_t LockCount() const { return lockCount_; }
    int32_t Capacity() const { return capacity_; }
    int32_t ExtraRectCount() const { return extraCount_; }
    const RectXYWH& ExtraRect(int32_t i) const { return extra_[static_cast<size_t>(i)]; }
    // The bands of the last update that made any, ended by kZoneBandEnd.
    const ZoneBand* Bands() const { return bands_.data(); }
    const CellGrid& Grid() const { return grid_; }
    Sprite* DirtyListHead() const { return dirtyHead_; }
    bool FullRedrawPending() const { return fullRedraw_ != 0; }
    size_t PatternsWaitingToBeFreed() const { return patternsToFree_.size(); }

private:
    class ZoneFeed;

    void LinkSprite(Sprite* sprite);
    void Update();
    void RunUpdate();
    void SizeZoneTables(int32_t width, int32_t height);
    // The per-sprite bookkeeping of the dirty list's head; with yield, the
    // rectangles to redraw go to the pending candidates.
    void ProcessDirtySprite(bool yield);
    void CommitDirtyList();
    void PlaceInGrid(Sprite* sprite);
    bool NextDirtyRect(RectLTRB* out);
    void BeginZones();
    void AddZoneBand(int32_t top, int32_t bottom);
    void AddZoneArea(int32_t left, int32_t right);
    void EndZones();
    void CollectSprites();
    void InsertInTree(Sprite* sprite);
    void DrawTree(Sprite* node);
    void DrawSprite(Sprite* sprite);
    void PresentZones();
    void FreeDuePatterns(bool all);

    int32_t capacity_ = 1;
    // Zone tables, sized from the screen.
    std::vector<ZoneBand> bands_;
    std::vector<ZoneSpan> spansA_;
    std::vector<ZoneSpan> spansB_;
    int32_t sizedWidth_ = -1;
    int32_t sizedHeight_ = -1;
    // Per-sprite tables, sized by the capacity.
    std::vector<ScreenArea> areas_;
    std::vector<ZoneRectRecord> zoneRects_;
    std::vector<ZoneEdge*> zoneSort_;
    std::array<RectXYWH, kVssExtraRects> extra_{};
    int32_t extraCount_ = 0;
    int32_t zoneLimit_ = 2;
    uint32_t generation_ = 0;
    CellGrid grid_;
    Sprite* dirtyHead_ = nullptr;
    int32_t sequenceCounter_ = 1;
    Sprite* treeRoot_ = nullptr;
    int32_t fullRedraw_ = 0;
    int32_t lockCount_ = 0;
    VSS_Screen* screen_ = nullptr;
    uint32_t seenRedrawRequests_ = 0;

    // Working state of the update in progress.
    bool updating_ = false;
    uint32_t updateSerial_ = 0;
    RectXYWH clip_;
    int32_t extraCursor_ = 0;
    RectXYWH pending_[2];
    int32_t pendingBegin_ = 0;
    int32_t pendingEnd_ = 0;
    int32_t bandCount_ = 0;
    int32_t areaSlot_ = 0;
    bool zoneOverflow_ = false;

    struct PatternToFree {
        VSS_Pattern* pattern;
        uint32_t queuedAt; // updateSerial_ when queued
    };
    std::vector<PatternToFree> patternsToFree_;
};
