// The slide show: full-screen 640 by 480 pictures streamed from one archive
// entry, each faded in and later out, with narration fed alongside and timed
// subtitles in a box that opens and closes at the top of the screen. The
// intro and the final sequence play "INTRO.Slides" and "FINAL.Slides".
//
// Stream "<name>" (little-endian): u32 entry count, u32 largest sound chunk;
// per entry kind (1 show the assembled picture, 2 fade out), picture bytes,
// sound bytes, one unused word; the first picture whole; then each entry's
// picture bytes and sound bytes. A picture is a 768-byte palette, the
// 73,728 bytes of colour tables and 640 x 480 pixels.
// Subtitles "<name>.Data.<language>": blocks of a time (seconds, hundredths)
// and codes: 0 ends the block, 1 a subtitle (its time to live and text),
// 100 ends the show, other bytes are skipped.
// What does not fit is the fatal error "Broken slide show <name>!"; a step
// that would fill a picture past its size is the fatal error "!!!".
#pragma once

#include "engine/mem_res/file_resource.h"
#include "engine/sound/sound_system.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSprite;
class Font;
class MapPatternNT;
class Sprite;
class TextPatternA;
class VSS_System;
class ZoomedFrame;
class ZoomedPatternA;

constexpr uint32_t kSlidePictureBytes = 381696;
constexpr uint32_t kSlidePixelsOffset = 768 + 73728;

// The show's clock: 13.6 frames a second. 64-bit products, the last
// division an arithmetic shift.
int32_t SlideTimeToFrame(int32_t seconds, int32_t hundredths);

class SlideStream {
public:
    SlideStream(const char* name, VSS_System* system);
    ~SlideStream();
    SlideStream(const SlideStream&) = delete;
    SlideStream& operator=(const SlideStream&) = delete;

    void ShowFirst();
    // One frame: the fade, the entry's picture and sound bytes, its kind.
    void Step();

    struct Entry {
        int32_t kind = 0;
        int32_t pictureBytes = 0;
        int32_t soundBytes = 0;
    };

    int32_t entryCount = 0;
    int32_t currentEntry = 0;
    int32_t largestSound = 0;
    std::vector<Entry> entries;
    int32_t fillBuffer = 0;
    uint32_t fillOffset = 0;
    SoundHandle feed = -1;
    int32_t fadeState = 0; // 0 in, 1 steady, 2 out
    int32_t fadeCounter = 0;

private:
    [[noreturn]] void Broken() const;
    void Read(void* destination, uint32_t count);
    void TakePicture(int32_t buffer);

    std::string name_;
    VSS_System* system_;
    FileResource stream_;
    uint32_t streamSize_ = 0;
    uint32_t position_ = 0;
    std::vector<uint8_t> sound_;
    std::array<std::vector<uint8_t>, 2> pictures_;
    MapPatternNT* pattern_ = nullptr;
    Sprite* sprite_ = nullptr;
};

// Where a subtitle shows: the sprite system, the subtitle font, and whether
// subtitles show also where narration plays.
struct SlideSubtitleContext {
    VSS_System* system = nullptr;
    Font* font = nullptr;
    int32_t subtitles = 0;
};

class SlidesTextI {
public:
    virtual ~SlidesTextI();
    // 1 while alive.
    virtual int32_t Step();

    // Reads the time to live and the text at the script's cursor.
    SlidesTextI(const std::vector<uint8_t>& script, size_t& cursor, const std::string& name,
                const SlideSubtitleContext& context);

    int32_t lifetime = 0;
    int32_t phase = 0;
    int32_t counter = 0;
    int32_t heightStep = 0;
    TextPatternA* text = nullptr;
    CSprite* textSprite = nullptr;
    ZoomedPatternA* background = nullptr;
    CSprite* backgroundSprite = nullptr;
    ZoomedFrame* frame = nullptr;
    CSprite* frameSprite = nullptr;

private:
    VSS_System* system_ = nullptr;
};

// Plays the show on the sprite system; fonts[0] is the subtitle font; the
// tick counter is the movie clock; subtitles shows them also where
// narration plays. 1 when the script ended it, 0 when input did.
int32_t RunSlideShow(const char* name, VSS_System* system, Font* const* fonts, std::atomic<int32_t>* tickCounter,
                     int32_t subtitles);
// Steps the subtitles and runs the block of this frame when it is due; 1 at
// the script's end.
int32_t RunSlideScript(int32_t frame);
