/*
 * Reads and checks a movie's header and frame table once, then streams one record a frame into a
 * single read buffer, picture first and sound behind it. The two NextFrame methods read the
 * record, pass on the sound, call the virtual DrawFrame and only then advance currentFrame,
 * because Unpack looks up the picture's size by it. Records are read in sequence with no seeking,
 * so changing currentFrame alone would put table and stream out of step.
 */
#include "engine/vss/movie_player.h"

#include "common/byte_io.h"
#include "engine/mem_res/res_fatal.h"
#include "engine/mem_res/rle.h"
#include "engine/vss/blitters.h"
#include "engine/vss/directx_screen.h"

#include <algorithm>

namespace {

constexpr const char* kMovieModule = ".\\vss\\vss_movie";
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kFrameEntrySize = 8;
// Larger pictures than this are taken as a broken header.
constexpr uint32_t kMaxMovieSide = 4096;

} // namespace

CompleteMovie::CompleteMovie(const char* resourceName, SoundSystem* soundSystem)
    : sound(soundSystem), name_(resourceName ? resourceName : "")
{
    stream_.Open(resourceName, FileResource::kStreamMode);
    // With every stream busy the movie reads as empty and plays no frame.
    if (stream_.stream == -1) return;
    const uint32_t size = stream_.size;
    // Broken does not return, so the code below can count on a full header.
    if (size < kHeaderSize) Broken(__LINE__);

    uint8_t header[kHeaderSize];
    stream_.Read(header, kHeaderSize);
    vorn::ByteReader h(header, sizeof header);
    const uint32_t count = h.u32();
    width = h.u32();
    height = h.u32();
    recordSize = h.u32();
    if (width > kMaxMovieSide || height > kMaxMovieSide) Broken(__LINE__);
    // In 32 bits a count of 0x20000000 times 8 would wrap to 0 and pass the check. Checking before
    // the table is allocated also keeps a wild count from asking for a huge block.
    const uint64_t tableBytes = uint64_t{count} * kFrameEntrySize;
    if (kHeaderSize + tableBytes > size) Broken(__LINE__);

    std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
    if (!table.empty()) stream_.Read(table.data(), static_cast<uint32_t>(tableBytes));
    vorn::ByteReader t(table);
    frames_.resize(count);
    uint64_t records = 0;
    for (FrameEntry& f : frames_) {
        f.pictureSize = t.u32();
        f.soundSize = t.u32();
        const uint64_t record = uint64_t{f.pictureSize} + f.soundSize;
        // The read buffer holds recordSize bytes, so this bound keeps ReadRecord inside it and
        // keeps its 32-bit sum from wrapping.
        if (record > recordSize) Broken(__LINE__);
        records += record;
    }
    // Every record lies inside the resource, so the read buffer never
    // needs to be larger than the resource.
    if (kHeaderSize + tableBytes + records > size || recordSize > size) Broken(__LINE__);
    // Still 0 after the early return above, which is why an empty movie plays no frame.
    frameCount = count;
    readBuffer_ = AllocPoolBytes(std::max<uint32_t>(recordSize, 1));
}

CompleteMovie::~CompleteMovie()
{
    if (soundHandle != -1 && sound) sound->StopFeedStream(soundHandle);
}

void CompleteMovie::Broken(int line) const
{
    ResourceFatal(kMovieModule, line, "Broken movie %s!", name_.c_str());
}

void CompleteMovie::GetSize(uint32_t* w, uint32_t* h) const
{
    *w = width;
    *h = height;
}

const CompleteMovie::FrameEntry& CompleteMovie::ReadRecord()
{
    const FrameEntry& f = frames_[currentFrame];
    const uint32_t bytes = f.pictureSize + f.soundSize;
    // A count of 0 would read the rest of the resource.
    if (bytes) stream_.Read(readBuffer_.get(), bytes);
    return f;
}

void CompleteMovie::Unpack(uint8_t* destination, size_t length, bool clip) const
{
    const FrameEntry& f = frames_[currentFrame];
    RleResult r = ClearAndUnpackRle8(readBuffer_.get(), f.pictureSize, destination, length, 0);
    // clip forgives only a destination that is too small; packed data that overruns is fatal
    // either way.
    if (r == RleResult::PackedOverrun || (r == RleResult::DestinationOverrun && !clip)) Broken(__LINE__);
}

void CompleteMovie::NextFrameRestartSound()
{
    if (currentFrame >= frameCount) return;
    const FrameEntry& f = ReadRecord();
    // -1 means no running stream. A silent first frame leaves it so, and NextFrame then feeds no
    // sound for the later frames.
    soundHandle = -1;
    if (f.soundSize && sound) {
        const PlayParams params; // 0, 0, 0, 2, -1, -1, -1, -1
        soundHandle = sound->StartFeedStream(readBuffer_.get() + f.pictureSize, f.soundSize, &params, 0);
    }
    DrawFrame();
    ++currentFrame;
}

void CompleteMovie::NextFrame()
{
    if (currentFrame >= frameCount) return;
    // The record is read even when its sound and picture go unused, since the stream must reach
    // the next one.
    const FrameEntry& f = ReadRecord();
    if (soundHandle != -1 && f.soundSize && sound)
        sound->FeedStream(soundHandle, readBuffer_.get() + f.pictureSize, f.soundSize);
    if (!noDraw) DrawFrame();
    ++currentFrame;
}

void CompleteMovie::SetSoundVolume(int32_t volume)
{
    if (soundHandle != -1 && sound) sound->SetSoundVolume(soundHandle, volume);
}

void CompleteMovie::DrawFrame()
{
    if (!target) return;
    Unpack(target, size_t{width} * height, false);
}

void CompleteMovieDX::DrawFrame()
{
    if (!screen) return;
    int32_t pitch = 0;
    uint8_t* surface = screen->LockSurface(&pitch);
    if (!surface) return;
    // The surface is the destination's limit: a movie placed so that it
    // reaches past it is drawn as far as it fits.
    const size_t surfaceSize = static_cast<size_t>(std::max(pitch, 0)) * static_cast<size_t>(std::max(screen->ModeHeight(), 0));
    // The test also keeps the subtraction from wrapping when the offset lies beyond the surface.
    if (targetOffset < surfaceSize) Unpack(surface + targetOffset, surfaceSize - targetOffset, true);
    screen->UnlockSurface();
}

CompleteMovieDXWin::CompleteMovieDXWin(const char* resourceName, SoundSystem* soundSystem, DirectXScreen* dxScreen,
                                       int32_t surfaceRow)
    : CompleteMovie(resourceName, soundSystem), screen(dxScreen), row(surfaceRow)
{
    // The base constructor has already set width and height; both are 0 when no stream was free,
    // hence the minimum of one byte.
    own_ = AllocPoolBytes(std::max<size_t>(size_t{width} * height, 1));
}

void CompleteMovieDXWin::DrawFrame()
{
    if (!screen) return;
    // Unpacked before the lock, so the buffer takes in this picture even if the surface can't be
    // locked; the next one builds on it.
    Unpack(own_.get(), size_t{width} * height, false);
    int32_t pitch = 0;
    uint8_t* surface = screen->LockSurface(&pitch);
    if (!surface) return;
    // With pitch 640, a width of 320 gives column 160. A width of 700 gives -30: x0 becomes 0, x1
    // 640, and the copy starts 30 pixels into each source row.
    const int32_t column = (pitch - static_cast<int32_t>(width)) / 2;
    // Only what lies on the surface is copied.
    const int32_t x0 = std::max(column, 0), y0 = std::max(row, 0);
    const int32_t x1 = std::min<int64_t>(int64_t{column} + width, pitch);
    const int32_t y1 = std::min<int64_t>(int64_t{row} + height, screen->ModeHeight());
    if (x1 > x0 && y1 > y0) {
        const uint8_t* src = own_.get() + size_t(y0 - row) * width + (x0 - column);
        BlitOpaque(src, static_cast<int32_t>(width), surface + size_t(y0) * pitch + x0, pitch, x1 - x0, y1 - y0);
    }
    screen->UnlockSurface();
}
