/*
 * Plays help topics as timed call-out boxes made of sprites. The constructor parses two resources
 * into one flat list of items, whose strings point into the loaded bytes, and each topic holds its
 * range in that list. ShowTopic picks a topic and starts its wait; Update runs the timer and, when
 * it falls below zero, turns from waiting to shown or back, through BuildTip and RemoveTip. The
 * patterns draw from pixel buffers kept in the object, so a tip's sprites have to go before its
 * patterns and buffers.
 */
#include "frontend/cockpit/online_helper.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/system/fatal.h"
#include "engine/vss/cockpit_patterns.h"
#include "engine/vss/font.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/solid_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"

namespace {

constexpr const char* kModule = "vornmisc";
constexpr size_t kFirstItemRoom = 32;
constexpr size_t kItemRoomStep = 16;

[[noreturn]] void Broken(const char* resource, int line)
{
    const std::string msg = std::string("Broken help data ") + (resource ? resource : "") + "!";
    FatalError(msg.c_str(), kModule, line);
}

std::vector<char> ReadWhole(const char* name)
{
    FileResource file;
    file.Open(name, FileResource::kMemoryMode);
    std::vector<char> bytes(reinterpret_cast<const char*>(file.data), reinterpret_cast<const char*>(file.data) + file.size);
    file.Close(true);
    return bytes;
}

// The zero-terminated string at pos, which must end inside the data.
const char* TakeString(const std::vector<char>& data, size_t& pos, const char* resource, int line)
{
    if (pos >= data.size()) Broken(resource, line);
    const char* start = data.data() + pos;
    const void* end = std::memchr(start, '\0', data.size() - pos);
    if (!end) Broken(resource, line);
    pos += static_cast<size_t>(static_cast<const char*>(end) - start) + 1;
    return start;
}

int32_t Clip(int32_t side) { return std::min(side, kHelpMaxSide); }

// Sums of values from the data, kept inside 32 bits.
int32_t Sum(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// Subtracts in 64 bits and holds the result at the ends of the 32-bit range, so a long overdue
// timer cannot wrap round to a positive value and seem to be still running.
int32_t TimerAfter(int32_t timer, int32_t elapsed)
{
    const int64_t t = int64_t{timer} - elapsed;
    return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

} // namespace

// Walks the description in order: the default font's name, then for each topic its name, item
// count, initial delay and items, up to an empty name. The texts are a plain run of strings, one
// for each item across all topics, so textPos is not reset between topics.
OnlineHelper::OnlineHelper(const char* descriptionName, const char* textsName)
{
    description_ = ReadWhole(descriptionName);
    texts_ = ReadWhole(textsName);
    items.reserve(kFirstItemRoom);

    size_t pos = 0;
    size_t textPos = 0;
    defaultFont = TakeString(description_, pos, descriptionName, __LINE__);
    for (;;) {
        if (pos >= description_.size()) Broken(descriptionName, __LINE__);  // no empty name to end the list
        if (description_[pos] == '\0') break;
        if (topicCount == kHelpMaxTopics) Broken(descriptionName, __LINE__);
        HelpTopic& topic = topics[static_cast<size_t>(topicCount)];
        topic.name = TakeString(description_, pos, descriptionName, __LINE__);
        vorn::ByteReader head(description_.data() + pos, description_.size() - pos);
        topic.itemCount = head.i32();
        topic.initialDelay = head.i32();
        if (!head.ok() || topic.itemCount < 0) Broken(descriptionName, __LINE__);
        pos += head.pos();
        topic.firstItem = static_cast<int32_t>(items.size());
        for (int32_t i = 0; i < topic.itemCount; ++i) {
            vorn::ByteReader r(description_.data() + pos, description_.size() - pos);
            HelpItem item;
            for (int32_t* word : {&item.delay, &item.duration, &item.boxX, &item.boxY, &item.boxWidth, &item.boxHeight,
                                  &item.kind, &item.targetX, &item.targetY, &item.baseStart, &item.baseEnd}) {
                *word = r.i32();
            }
            if (!r.ok()) Broken(descriptionName, __LINE__);
            // BuildTip writes to row boxHeight - 1 and column boxWidth - 1, so both sides must be
            // at least 1.
            if (item.boxWidth < 1 || item.boxHeight < 1) Broken(descriptionName, __LINE__);
            pos += kHelpItemBytes;
            item.fontName = TakeString(description_, pos, descriptionName, __LINE__);
            item.text = TakeString(texts_, textPos, textsName, __LINE__);
            // Topics keep an index into items, not a pointer, so they stay right when the list is
            // reallocated.
            if (items.size() == items.capacity()) items.reserve(items.size() + kItemRoomStep);
            items.push_back(item);
        }
        ++topicCount;
    }
}

OnlineHelper::~OnlineHelper() { RemoveTip(); }

void OnlineHelper::SetPosition(VSS_System* system, int32_t priority)
{
    sprites = system;
    basePriority = priority;
}

void OnlineHelper::SetViewSize(int32_t x, int32_t y)
{
    pendingX = x;
    pendingY = y;
    originChanged = true;
}

int OnlineHelper::ShowTopic(const char* name, int flag)
{
    if (!name) {
        state = kOff;
        return 0;
    }
    for (int32_t t = 0; t < topicCount; ++t) {
        if (std::strcmp(topics[static_cast<size_t>(t)].name, name) != 0) continue;
        RemoveTip();
        currentTopic = t;
        currentItem = 0;
        state = kWaiting;
        // The first item waits for the topic's initial delay here; its own delay counts when the
        // loop comes round to it again.
        timer = topics[static_cast<size_t>(t)].initialDelay;
        return 1;
    }
    if (flag == 1) state = kOff;
    return 0;
}

void OnlineHelper::Advance()
{
    if (state == kWaiting) {
        timer = topics[static_cast<size_t>(currentTopic)].initialDelay;
    } else if (state == kShown) {
        state = kEnding;
        // Below zero at once, so that the next Update with an elapsed count of 0 or more goes past
        // the waiting branch and removes the tip.
        timer = -1;
    }
}

// Makes at most one change of state in a call. A change is due below zero, not at zero: a wait of
// 10 in steps of 5 runs 5, 0, -5 and ends at the third call. The new timer is set afresh, so the
// overshoot is not carried over.
void OnlineHelper::Update(int32_t elapsed)
{
    if (state != kOff) timer = TimerAfter(timer, elapsed);
    if (originChanged) {
        if (state == kShown && tipSprites_) {
            // Only the difference is passed: an origin going from 10 to 50 moves the four sprites
            // by 40. Tips built later add the whole origin in AddTipSprite.
            const int32_t dx = pendingX - originX, dy = pendingY - originY;
            for (Sprite* s : {boxSprite, textSprite, fillSprite, outlineSprite}) {
                if (s) s->SetPosition(dx, dy, 1);
            }
        }
        originX = pendingX;
        originY = pendingY;
        originChanged = false;
    }
    if (state == kOff || timer >= 0) return;

    const HelpTopic& topic = topics[static_cast<size_t>(currentTopic)];
    if (topic.itemCount == 0) {  // nothing to show: the wait starts again
        timer = topic.initialDelay;
        return;
    }
    if (state == kWaiting) {
        const HelpItem& item = items[static_cast<size_t>(topic.firstItem + currentItem)];
        timer = item.duration;
        state = kShown;
        if (sprites) {
            tipSprites_ = sprites;
            BuildTip(item);
        }
        return;
    }
    state = kWaiting;
    // After the last item the loop returns to the first: with 3 items, 2 becomes 3 and then 0. The
    // wait that follows is the next item's own delay.
    if (++currentItem >= topic.itemCount) currentItem = 0;
    timer = items[static_cast<size_t>(topic.firstItem + currentItem)].delay;
    RemoveTip();
}

Sprite* OnlineHelper::AddTipSprite(VSS_Pattern* pattern, int32_t x, int32_t y, int32_t priority)
{
    auto* sprite = new Sprite(pattern, -1, 4);
    sprite->SetPosition(Sum(x, originX), Sum(y, originY), 0);
    sprite->Show();
    sprites->AddSprite(priority, sprite);
    return sprite;
}

void OnlineHelper::BuildTip(const HelpItem& item)
{
    const int32_t w = Clip(item.boxWidth), h = Clip(item.boxHeight);
    boxPattern = new SolidPatternA();
    boxPattern->colour = colours[3];
    boxPattern->width = w;
    boxPattern->height = h;
    boxPattern->level = kHelpLevel;
    boxSprite = AddTipSprite(boxPattern, item.boxX, item.boxY, basePriority);

    if (item.kind >= kHelpPicture) {
        picturePattern = new SprPattern_();
        picturePattern->Load(item.text);
        textSprite = AddTipSprite(picturePattern, item.targetX, item.targetY, basePriority + 1);
        return;
    }

    // 1. The gap that the wedge leaves in its edge, [start, end).
    const bool across = item.kind == kHelpTop || item.kind == kHelpBottom;
    const int32_t side = across ? w : h;
    const int32_t from = across ? item.boxX : item.boxY;
    // The base points are in the same coordinates as the box and may come in either order. For a
    // top wedge with boxX 100, width 200 and bases 140 and 120, start is 20 and end 40, so columns
    // 20 to 39 stay open.
    const int32_t start = Sum(std::min(item.baseStart, item.baseEnd), -int64_t{from});
    int32_t end = Sum(std::max(item.baseStart, item.baseEnd), -int64_t{from});
    // Keeps the far corner pixel out of the gap. A gap that starts outside the edge is dropped
    // whole and the edge drawn closed.
    end = std::min(end, side - 1);
    const bool gap = !(start >= side || start < 0 || end < 0);
    auto open = [&](int32_t i) { return gap && i >= start && i < end; };

    // 3. The frame, with the text drawn into it.
    framePixels_.assign(static_cast<size_t>(w) * h, 0);
    const uint8_t outline = colours[1];
    for (int32_t x = 0; x < w; ++x) {
        if (!(item.kind == kHelpTop && open(x))) framePixels_[static_cast<size_t>(x)] = outline;
        if (!(item.kind == kHelpBottom && open(x))) framePixels_[static_cast<size_t>(h - 1) * w + x] = outline;
    }
    for (int32_t y = 0; y < h; ++y) {
        if (!(item.kind == kHelpLeft && open(y))) framePixels_[static_cast<size_t>(y) * w] = outline;
        if (!(item.kind == kHelpRight && open(y))) framePixels_[static_cast<size_t>(y) * w + w - 1] = outline;
    }
    {
        Font font;
        font.Load(*item.fontName ? item.fontName : defaultFont);
        TextPattern text;
        text.Init(&font);
        text.SetText(item.text);
        // The text is cut to one pixel less than the box, then centred: 60 columns in a box of 100
        // start at column 20. The cut also keeps the drawing inside framePixels_.
        const int32_t tw = std::min(text.width, w - 1);
        const int32_t th = std::min(text.height, h - 1);
        if (tw > 0 && th > 0) {
            const int32_t col = (w - tw) / 2, row = (h - th) / 2;
            text.Draw({0, 0, tw, th}, framePixels_.data() + static_cast<size_t>(row) * w + col, w);
        }
        text.Free();
        font.Release();
    }
    framePattern = new MapPattern(w, h, nullptr);
    // The pattern draws straight from the member buffer, which must keep its size until RemoveTip.
    framePattern->pixels = framePixels_.data();
    textSprite = AddTipSprite(framePattern, item.boxX, item.boxY, basePriority + 1);

    // 5. The wedge from the target to two points just outside the edge.
    if (item.kind > kHelpLeft) return;
    TrianglePoint p[3] = {{item.targetX, item.targetY}, {}, {}};
    switch (item.kind) {
    case kHelpTop:
        p[1] = {item.baseStart, Sum(item.boxY, -1)};
        p[2] = {item.baseEnd, Sum(item.boxY, -1)};
        break;
    case kHelpBottom:
        p[1] = {item.baseStart, Sum(item.boxY, item.boxHeight)};
        p[2] = {item.baseEnd, Sum(item.boxY, item.boxHeight)};
        break;
    case kHelpLeft:
        p[1] = {Sum(item.boxX, -1), item.baseStart};
        p[2] = {Sum(item.boxX, -1), item.baseEnd};
        break;
    default:
        p[1] = {Sum(item.boxX, item.boxWidth), item.baseStart};
        p[2] = {Sum(item.boxX, item.boxWidth), item.baseEnd};
        break;
    }
    const int32_t left = std::min({p[0].x, p[1].x, p[2].x}), top = std::min({p[0].y, p[1].y, p[2].y});
    const int64_t right = std::max({p[0].x, p[1].x, p[2].x}), bottom = std::max({p[0].y, p[1].y, p[2].y});
    // The extent is worked out in 64 bits, as far-apart points could overflow 32. From 100 to 180
    // it is 81, both ends counted.
    const int32_t ww = static_cast<int32_t>(std::min<int64_t>(right - left + 1, kHelpMaxSide));
    const int32_t wh = static_cast<int32_t>(std::min<int64_t>(bottom - top + 1, kHelpMaxSide));
    // Points of a wedge cut to its largest size stay at the cut's edge.
    for (TrianglePoint& q : p) {
        q.x = static_cast<int32_t>(std::min<int64_t>(int64_t{q.x} - left, ww - 1));
        q.y = static_cast<int32_t>(std::min<int64_t>(int64_t{q.y} - top, wh - 1));
    }
    outlinePixels_.assign(static_cast<size_t>(ww) * wh, 0);
    fillPixels_.assign(static_cast<size_t>(ww) * wh, 0);
    // Only the two sides from the target are outlined; the base stays open towards the box. The
    // fill has its own buffer and pattern because it is drawn with a level and the outline without
    // one.
    DrawLine(outlinePixels_.data(), ww, p[0].x, p[0].y, p[1].x, p[1].y, outline);
    DrawLine(outlinePixels_.data(), ww, p[0].x, p[0].y, p[2].x, p[2].y, outline);
    FillTriangle(p, fillPixels_.data(), ww, wh, colours[3]);
    outlinePattern = new MapPattern(ww, wh, nullptr);
    outlinePattern->pixels = outlinePixels_.data();
    fillPattern = new MapPatternA(ww, wh, nullptr);
    fillPattern->pixels = fillPixels_.data();
    fillPattern->level = kHelpLevel;
    fillSprite = AddTipSprite(fillPattern, left, top, basePriority + 2);
    outlineSprite = AddTipSprite(outlinePattern, left, top, basePriority + 3);
}

void OnlineHelper::RemoveTip()
{
    // Sprites go first, since they refer to the patterns, and the patterns before the buffers they
    // draw from. tipSprites_ is used because sprites may have been changed since the tip was
    // built. Without a tip all pointers are null and nothing is removed.
    for (Sprite** s : {&boxSprite, &textSprite, &fillSprite, &outlineSprite}) {
        if (*s) tipSprites_->RemoveSprite(*s, 1);
        *s = nullptr;
    }
    tipSprites_ = nullptr;
    delete boxPattern;
    delete framePattern;
    delete outlinePattern;
    delete fillPattern;
    delete picturePattern;
    boxPattern = nullptr;
    framePattern = nullptr;
    outlinePattern = nullptr;
    fillPattern = nullptr;
    picturePattern = nullptr;
    framePixels_.clear();
    outlinePixels_.clear();
    fillPixels_.clear();
}
