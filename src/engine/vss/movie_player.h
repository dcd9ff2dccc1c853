// Movie players: a movie resource is read frame by frame from its archive
// stream; each frame's sound goes to the sound system's fed stream and its
// picture is unpacked over the previous one. CompleteMovie unpacks into a
// buffer its owner supplies, CompleteMovieDX straight onto the display
// surface, CompleteMovieDXWin into its own buffer that it then copies,
// centred across, onto the surface at a given row. The players do no timing:
// their owner calls NextFrame at the movie's pace.
//
// Resource (little-endian; its archive entry must be stored unpacked, since
// it is read in pieces):
//   0       u32        frame count F
//   4       u32        width w
//   8       u32        height h
//   12      u32        record size: the largest picture plus sound of a frame
//   16      F x 8      per frame: u32 picture size, u32 sound size
//   16+8F              the frames' records in order, each the picture bytes
//                      (RLE, unpacked without clearing) then the sound bytes
//                      (16-bit signed mono at 22,050 Hz)
// A broken resource (a table or a record that does not fit the resource or
// the read buffer, a picture that does not fit its destination) is a fatal
// error naming it.
#pragma once

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/pool_block.h"
#include "engine/sound/sound_system.h"

#include <cstdint>
#include <string>
#include <vector>

class DirectXScreen;

class CompleteMovie {
public:
    // Opens the resource as a stream and reads its header and frame table.
    CompleteMovie(const char* resourceName, SoundSystem* sound);
    virtual ~CompleteMovie();
    CompleteMovie(const CompleteMovie&) = delete;
    CompleteMovie& operator=(const CompleteMovie&) = delete;

    // Draws the frame in the read buffer (the current one).
    virtual void DrawFrame();

    void GetSize(uint32_t* w, uint32_t* h) const;
    uint32_t GetFrameCount() const { return frameCount; }
    // The w x h buffer (pitch w) the pictures are unpacked into; not owned.
    void SetTarget(uint8_t* buffer) { target = buffer; }

    // The first frame of a playback: starts the fed stream with its sound
    // (none when it has no sound), draws it whatever the no-draw flag says.
    void NextFrameRestartSound();
    // The next frame: queues its sound on a running stream and draws it
    // unless the no-draw flag is set. Nothing once every frame was read.
    void NextFrame();
    // The running stream's volume, 0 to 0x7FFF.
    void SetSoundVolume(int32_t volume);

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameCount = 0;
    uint32_t currentFrame = 0; // the next frame to read
    uint32_t recordSize = 0;
    SoundHandle soundHandle = -1;
    uint8_t* target = nullptr;
    int32_t noDraw = 0;
    SoundSystem* sound = nullptr;

protected:
    struct FrameEntry {
        uint32_t pictureSize = 0;
        uint32_t soundSize = 0;
    };
    // Reads the current frame's record into the read buffer.
    const FrameEntry& ReadRecord();
    // Unpacks the current picture onto length bytes from destination; a
    // picture that needs more than that is fatal unless clip is set, when
    // what fits is drawn.
    void Unpack(uint8_t* destination, size_t length, bool clip) const;
    [[noreturn]] void Broken(int line) const;

    FileResource stream_;
    std::vector<FrameEntry> frames_;
    PoolBytes readBuffer_;
    std::string name_;
};

// Unpacks straight onto the locked display surface, from the target byte
// offset on; the movie's skips carry the surface's pitch.
class CompleteMovieDX : public CompleteMovie {
public:
    using CompleteMovie::CompleteMovie;
    void DrawFrame() override;
    // The byte offset on the surface of the picture's first pixel.
    void SetTarget(uint32_t offset) { targetOffset = offset; }

    uint32_t targetOffset = 0;
    DirectXScreen* screen = nullptr; // not owned; nothing is drawn without one
};

// Unpacks into its own w x h buffer and copies it opaquely to the surface at
// the given row and at column (pitch - w) / 2.
class CompleteMovieDXWin : public CompleteMovie {
public:
    CompleteMovieDXWin(const char* resourceName, SoundSystem* sound, DirectXScreen* screen, int32_t row);
    void DrawFrame() override;

    DirectXScreen* screen = nullptr;
    int32_t row = 0;

private:
    PoolBytes own_;
};
