/*
 * Keeps a source palette of variable length, a current one of 256 colours and the entries last
 * prepared for the display. Copies and fades fill current_ from the source and mark what they
 * wrote; Apply moves the marked entries to entries_ and sends all 256. Setting a source changes
 * nothing on the display until a copy or fade follows.
 */
#include "engine/vss/palette_system.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/mem_pool.h"

#include <algorithm>
#include <cstring>

PaletteSystem::PaletteSystem()
{
    source_ = static_cast<uint8_t*>(MemAlloc(768));
    std::memset(source_, 0, 768);
    sourceCount_ = 256;
}

PaletteSystem::~PaletteSystem()
{
    FreeSource();
    ReleaseDDPalette();
}

void PaletteSystem::FreeSource()
{
    if (source_) MemFree(source_);
    source_ = nullptr;
    sourceCount_ = 0;
}

void PaletteSystem::Load(const char* name)
{
    SFileResource resource;
    resource.Attach(name);
    const FileRecord* record = resource.record;
    LoadBytes(record ? record->data : nullptr, record ? record->size : 0);
}

void PaletteSystem::LoadBytes(const uint8_t* data, size_t size)
{
    // Bytes short of a whole entry are dropped: 770 bytes make 256 entries.
    size_t count = size / 3;
    if (count > UINT32_MAX / 3) count = UINT32_MAX / 3;
    SetSource(data, static_cast<uint32_t>(count));
}

void PaletteSystem::SetSource(const uint8_t* rgb, uint32_t count)
{
    // rgb must not point into the present source, which is freed before the copy.
    FreeSource();
    if (count == 0 || !rgb) return;
    size_t bytes = size_t{count} * 3;
    source_ = static_cast<uint8_t*>(MemAlloc(bytes));
    std::memcpy(source_, rgb, bytes);
    sourceCount_ = count;
}

uint8_t PaletteSystem::SourceByte(int64_t entry, int c) const
{
    // Entries outside the source read as black, so ranges that run past it need no check of their
    // own.
    if (entry < 0 || entry >= sourceCount_) return 0;
    return source_[entry * 3 + c];
}

void PaletteSystem::CopyRange(int32_t firstSource, int32_t first, int32_t last)
{
    int64_t count = sourceCount_;
    if (first >= count) first = last = 0;
    // Without a source, last becomes -1 and the loop copies nothing.
    if (last >= count) last = static_cast<int32_t>(count - 1);
    // Only the 256 current entries exist.
    int64_t from = std::max<int64_t>(first, 0);
    int64_t to = std::min<int64_t>(last, 255);
    for (int64_t i = from; i <= to; ++i) {
        // Counted from the uncut first, so a first of -2 gives entry 0 the colour at firstSource +
        // 2.
        int64_t src = int64_t{firstSource} + (i - first);
        for (int c = 0; c < 3; ++c) current_[i * 3 + c] = SourceByte(src, c);
        dirty_[i] = 1;
        changed_ = true;
    }
    Apply();
}

void PaletteSystem::FadeEntries(int32_t level, int32_t first, int32_t firstSource, int32_t count)
{
    level = std::clamp(level, 0, 256);
    int64_t from = std::max<int64_t>(first, 0);
    int64_t to = std::min<int64_t>(int64_t{first} + count - 1, 255);
    for (int64_t i = from; i <= to; ++i) {
        int64_t src = int64_t{firstSource} + (i - first);
        // Adding 128 rounds to nearest. Level 256 keeps a byte as it is; at level 128, 200 becomes
        // (25600 + 128) >> 8 = 100.
        for (int c = 0; c < 3; ++c)
            current_[i * 3 + c] = static_cast<uint8_t>((SourceByte(src, c) * level + 128) >> 8);
        dirty_[i] = 1;
        changed_ = true;
    }
}

void PaletteSystem::Fade(int32_t level, int32_t firstSource)
{
    FadeEntries(level, 0, firstSource, 256);
    Apply();
}

void PaletteSystem::FadeRange(int32_t level, int32_t first, int32_t firstSource, int32_t count)
{
    FadeEntries(level, first, firstSource, count);
    Apply();
}

void PaletteSystem::Black()
{
    current_.fill(0);
    dirty_.fill(1);
    changed_ = true;
    Apply();
}

void PaletteSystem::Apply()
{
    // When held back, changed_ and the marks stay set, so a later Apply sends everything gathered
    // meanwhile.
    if (!changed_ || lockCount_ < 0 || !ddPalette_) return;
    for (int i = 0; i < 256; ++i) {
        if (!dirty_[i]) continue;
        entries_[i] = {current_[i * 3], current_[i * 3 + 1], current_[i * 3 + 2]};
        dirty_[i] = 0;
    }
    ddPalette_->SetPalette(0, 256, entries_.data());
    changed_ = false;
}

void PaletteSystem::Lock()
{
    // Locks nest by counting below zero: two Locks need two Unlocks before Apply runs again.
    --lockCount_;
}

void PaletteSystem::Unlock()
{
    if (++lockCount_ == 0) Apply();
}

void PaletteSystem::CreateDDPalette(platform::Display* display)
{
    ReleaseDDPalette();
    if (!display) return;
    // The display starts out black; current_ is not sent here.
    entries_.fill({0, 0, 0});
    ddPalette_ = display;
    ddPalette_->SetPalette(0, 256, entries_.data());
}

void PaletteSystem::ReleaseDDPalette()
{
    // The display is not owned, so only the pointer is dropped.
    ddPalette_ = nullptr;
    entries_.fill({0, 0, 0});
}
