#include "engine/vss/zones.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Sorts the edge records by row, ascending (records of one row in any order).
void ShellSortEdges(ZoneEdge** edges, int32_t count)
{
    for (int32_t gap = count / 2; gap > 0; gap /= 2) {
        for (int32_t i = gap; i < count; ++i) {
            for (int32_t j = i - gap; j >= 0 && edges[j]->y > edges[j + gap]->y; j -= gap) {
                std::swap(edges[j], edges[j + gap]);
            }
        }
    }
}

// The active x list, sorted by x; a new node goes before the first node with
// a larger x, so it follows the nodes of its own x.
struct ActiveList {
    ZoneXNode* head = nullptr;

    void Insert(ZoneXNode* node)
    {
        ZoneXNode* prev = nullptr;
        ZoneXNode* at = head;
        while (at && at->x <= node->x) {
            prev = at;
            at = at->next;
        }
        node->prev = prev;
        node->next = at;
        if (prev) {
            prev->next = node;
        } else {
            head = node;
        }
        if (at) at->prev = node;
    }

    void Unlink(ZoneXNode* node)
    {
        if (node->prev) {
            node->prev->next = node->next;
        } else {
            head = node->next;
        }
        if (node->next) node->next->prev = node->prev;
        node->next = node->prev = nullptr;
    }
};

// The spans of one row of the active list: a span opens where the depth
// leaves 0 and closes where it returns to 0; touching or adjacent spans merge.
// Returns -1 when they do not fit the buffer.
int32_t ComputeSpans(const ActiveList& active, ZoneSpan* spans, int32_t capacity)
{
    int32_t count = 0;
    int32_t depth = 0;
    int32_t open = 0;
    for (const ZoneXNode* n = active.head; n; n = n->next) {
        if (n->start) {
            if (depth++ == 0) open = n->x;
            continue;
        }
        if (--depth != 0) continue;
        if (count > 0 && (open == spans[count - 1].right || int64_t{open} == int64_t{spans[count - 1].right} + 1)) {
            spans[count - 1].right = std::max(spans[count - 1].right, n->x);
            continue;
        }
        if (count == capacity) return -1;
        spans[count++] = ZoneSpan{open, n->x};
    }
    return count;
}

bool SameSpans(const ZoneSpan* a, const ZoneSpan* b, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
    }
    return true;
}

} // namespace

ZoneResult MergeZones(const ZoneStorage& storage, int32_t limit, ZoneClient& client)
{
    ZoneResult result;
    const int32_t maxRects = std::max(0, std::min(limit / 2, storage.rectCapacity));

    // Gather. Rectangles beyond the storage are still read (the sequence does
    // the sprites' bookkeeping) and only widen the bounds.
    int32_t stored = 0;
    RectLTRB r;
    while (client.NextDirtyRect(&r)) {
        if (r.right < r.left || r.bottom < r.top) continue;
        if (r.bottom == INT32_MAX) r.bottom = INT32_MAX - 1; // its bottom edge lies at bottom + 1
        if (result.rectangles == 0) {
            result.bounds = r;
        } else {
            result.bounds.left = std::min(result.bounds.left, r.left);
            result.bounds.top = std::min(result.bounds.top, r.top);
            result.bounds.right = std::max(result.bounds.right, r.right);
            result.bounds.bottom = std::max(result.bounds.bottom, r.bottom);
        }
        ++result.rectangles;
        if (result.overflow) continue;
        if (stored == maxRects) {
            result.overflow = true;
            continue;
        }
        ZoneRectRecord& rec = storage.rects[stored];
        rec.nodes[0] = ZoneXNode{r.left, 1, nullptr, nullptr};
        rec.nodes[1] = ZoneXNode{r.right, 0, nullptr, nullptr};
        rec.edges[0] = ZoneEdge{r.top, 1, rec.nodes, 0};
        rec.edges[1] = ZoneEdge{r.bottom + 1, 0, rec.nodes, 0};
        storage.sort[2 * stored] = &rec.edges[0];
        storage.sort[2 * stored + 1] = &rec.edges[1];
        ++stored;
    }
    if (result.overflow || stored == 0) return result;

    const int32_t edgeCount = 2 * stored;
    storage.sort[edgeCount] = nullptr;
    ShellSortEdges(storage.sort, edgeCount);

    // Sweep.
    ActiveList active;
    ZoneSpan* current = storage.spansA;
    ZoneSpan* previous = storage.spansB;
    int32_t previousCount = 0;
    int32_t previousTop = 0;
    int32_t previousBottom = 0;
    int32_t row = 32767;

    auto emitPrevious = [&] {
        if (previousCount == 0) return;
        client.AddZoneBand(previousTop, previousBottom);
        for (int32_t i = 0; i < previousCount; ++i) client.AddZoneArea(previous[i].left, previous[i].right);
    };

    for (int32_t i = 0; i < edgeCount; ++i) {
        ZoneEdge* edge = storage.sort[i];
        if (edge->y != row) {
            if (active.head) {
                const int32_t count = ComputeSpans(active, current, storage.spanCapacity);
                if (count < 0) {
                    result.overflow = true;
                    return result;
                }
                if (count == previousCount && SameSpans(current, previous, count)) {
                    previousBottom = edge->y - 1;
                } else {
                    emitPrevious();
                    std::swap(current, previous);
                    previousCount = count;
                    previousTop = row;
                    previousBottom = edge->y - 1;
                }
            } else {
                emitPrevious();
                previousCount = 0;
            }
        }
        if (edge->start) {
            active.Insert(&edge->nodes[0]);
            active.Insert(&edge->nodes[1]);
        } else {
            active.Unlink(&edge->nodes[0]);
            active.Unlink(&edge->nodes[1]);
        }
        row = edge->y;
    }
    emitPrevious();
    return result;
}
