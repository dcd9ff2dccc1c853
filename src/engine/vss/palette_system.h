// The 256-entry palette: a source table, the current table the display shows,
// fades between them and the display palette the dirty entries are pushed to.
#pragma once

#include "platform/display.h"

#include <array>
#include <cstddef>
#include <cstdint>

class PaletteSystem {
public:
    PaletteSystem();
    virtual ~PaletteSystem();
    PaletteSystem(const PaletteSystem&) = delete;
    PaletteSystem& operator=(const PaletteSystem&) = delete;

    // The named palette resource (RGB triples, no header, read whole) becomes
    // the source table: size / 3 entries. The current table is untouched.
    void Load(const char* name);
    // The same from the resource's bytes.
    void LoadBytes(const uint8_t* data, size_t size);
    // Copies count RGB triples into a new source table.
    void SetSource(const uint8_t* rgb, uint32_t count);

    // Source entries from firstSource on into current entries first..last.
    void CopyRange(int32_t firstSource, int32_t first, int32_t last);
    // Every current entry i = source entry (firstSource + i) * level / 256,
    // rounded; level 256 gives the source, 0 black.
    void Fade(int32_t level, int32_t firstSource);
    // The same for count entries from first.
    void FadeRange(int32_t level, int32_t first, int32_t firstSource, int32_t count);
    void Black();
    // Pushes the dirty entries to the display palette, unless locked or there
    // is no display palette yet; then they wait.
    void Apply();

    void Lock();
    void Unlock();

    // The display palette: made (all black) and attached to the display by a
    // screen's mode change, released by the next one.
    void CreateDDPalette(platform::Display* display);
    void ReleaseDDPalette();

    uint32_t SourceCount() const { return sourceCount_; }
    const uint8_t* Source() const { return source_; }
    const uint8_t* Current() const { return current_.data(); }
    bool IsDirty(int entry) const { return dirty_[entry] != 0; }
    bool Changed() const { return changed_; }
    int32_t LockCount() const { return lockCount_; }
    platform::Display* DDPalette() const { return ddPalette_; }

private:
    // Component c of source entry `entry`, 0 for entries the source lacks.
    uint8_t SourceByte(int64_t entry, int c) const;
    void FadeEntries(int32_t level, int32_t first, int32_t firstSource, int32_t count);
    void FreeSource();

    platform::Display* ddPalette_ = nullptr;
    std::array<platform::PaletteEntry, 256> entries_{};
    uint8_t* source_ = nullptr;
    uint32_t sourceCount_ = 0;
    std::array<uint8_t, 768> current_{};
    std::array<uint8_t, 256> dirty_{};
    int32_t lockCount_ = 0;
    bool changed_ = true;
};
