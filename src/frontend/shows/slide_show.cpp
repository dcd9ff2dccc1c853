/*
 * Plays a slide show: a stream of full-screen pictures with sound, and a separate script of timed
 * subtitles over them. RunSlideShow loads the script, shows the first picture and then loops on
 * the tick counter; a frame advances SlideStream by one entry, runs RunSlideScript and redraws.
 * The two stay together because both count in frames: SlideTimeToFrame turns the script's times
 * into frame numbers. The script cursor, the pending block and the live subtitles sit in
 * SlideShowState, which is reset at the start of a show.
 */
#include "frontend/shows/slide_show.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/shows/show_support.h"
#include "frontend/shows/zoomed_pattern.h"
#include "game/text_table.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kModule = "vn_slides";
constexpr int kSubtitleSlots = 5;

// The show being played.
struct SlideShowState {
    std::array<std::unique_ptr<SlidesTextI>, kSubtitleSlots> subtitles;
    // Frame of the next script block; -1 means that its time has not been read yet.
    int32_t pendingFrame = -1;
    std::vector<uint8_t> script;
    // Passed by reference to the subtitle constructor, which moves it past its own parameters.
    size_t cursor = 0;
    std::string scriptName;
    SlideSubtitleContext context;
};

SlideShowState& Show() { return CurrentEngine().Get<SlideShowState>(); }

[[noreturn]] void BrokenShow(const std::string& name)
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken slide show %s!", name.c_str());
    FatalError(text, kModule, __LINE__);
}

int32_t ScriptI32(const std::vector<uint8_t>& s, size_t& cursor, const std::string& name)
{
    // The size is tested first because size() - 4 would wrap round for a script shorter than 4
    // bytes.
    if (s.size() < 4 || cursor > s.size() - 4) BrokenShow(name);
    const uint8_t* p = s.data() + cursor;
    cursor += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void AddShown(VSS_System* system, Sprite* sprite, int32_t priority)
{
    if (system) system->AddSprite(priority, sprite);
}

// Either pointer may be null: a subtitle that was never shown has neither sprites nor patterns.
void LetGo(VSS_System* system, Sprite* sprite, VSS_Pattern* pattern)
{
    if (system) {
        if (sprite) system->RemoveSprite(sprite, 1);
        if (pattern) system->FreePatternAfterUpdate(pattern);
    } else {
        delete sprite;
        delete pattern;
    }
}

} // namespace

int32_t SlideTimeToFrame(int32_t seconds, int32_t hundredths)
{
    // The time in 16.16 seconds wraps in 32 bits; its product with the rate
    // (13.6 in 16.16) is taken in 64.
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
    const int32_t t = wrap(int64_t{seconds} * 65536 + wrap(int64_t{hundredths} * 65536) / 100);
    // 10 seconds and 50 hundredths are 10.5 in 16.16; times 13.6 that is 142.8, which the added
    // half rounds to frame 143.
    const int64_t scaled = (int64_t{t} * 0xD9999) / 65536;
    return static_cast<int32_t>((scaled + 0x8000) >> 16);
}

// ---- The picture stream ------------------------------------------------------------

SlideStream::SlideStream(const char* name, VSS_System* system) : name_(name), system_(system)
{
    stream_.Open(name, FileResource::kStreamMode);
    streamSize_ = stream_.size;
    uint8_t head[8];
    // The stream opens with the entry count and the largest sound size, followed by a table of
    // 16-byte rows. Three words of a row are used.
    Read(head, 8);
    auto word = [](const uint8_t* p) {
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    };
    entryCount = word(head);
    largestSound = word(head + 4);
    if (entryCount < 0 || largestSound < 0) Broken();
    // Multiplied in 64 bits and held against the stream size before the table is allocated, so a
    // broken count cannot ask for a huge buffer.
    if (uint64_t{static_cast<uint32_t>(entryCount)} * 16 > streamSize_) Broken();
    std::vector<uint8_t> table(static_cast<size_t>(entryCount) * 16);
    Read(table.data(), static_cast<uint32_t>(table.size()));
    for (int32_t i = 0; i < entryCount; ++i) {
        const uint8_t* p = table.data() + static_cast<size_t>(i) * 16;
        Entry e{word(p), word(p + 4), word(p + 8)};
        // Step reads a sound into sound_, which is sized by largestSound, so no entry may exceed
        // it.
        if (e.pictureBytes < 0 || e.soundBytes < 0 || e.soundBytes > largestSound) Broken();
        entries.push_back(e);
    }
    if (static_cast<uint32_t>(largestSound) > streamSize_) Broken();
    sound_.resize(static_cast<size_t>(largestSound));
    // Both buffers hold a whole picture: one is on screen while Step fills the other piece by
    // piece.
    for (auto& p : pictures_) p.assign(kSlidePictureBytes, 0);
}

SlideStream::~SlideStream()
{
    if (feed != -1) {
        if (SoundSystem* sound = GetGameSoundSystem()) sound->StopFeedStream(feed);
    }
    if (sprite_) {
        // The pattern points into the buffers: gone before they are.
        if (system_) {
            system_->RemoveSprite(sprite_, 1);
            // Unlocking and locking makes the system carry out the removal now. Leaving the
            // pattern to be freed after a later update would let it outlive the buffers.
            system_->Unlock();
            system_->Lock();
        } else {
            delete sprite_;
        }
    }
    delete pattern_;
}

void SlideStream::Broken() const { BrokenShow(name_); }

void SlideStream::Read(void* destination, uint32_t count)
{
    // An empty read ends here, before a buffer that may have no memory is touched.
    if (count == 0) return;
    // The count is compared with the bytes that remain, so the sum cannot overflow. In a stream of
    // 100 bytes at position 90, 10 more are accepted and 11 are not.
    if (count > streamSize_ - std::min(position_, streamSize_)) Broken();
    stream_.Read(destination, count);
    position_ += count;
}

// Palette, colour tables and pixels lie in one buffer and are switched together; otherwise the
// picture would be drawn with the previous one's colours. The palette takes the first 768 bytes,
// 256 entries of 3, and the colour tables follow.
void SlideStream::TakePicture(int32_t buffer)
{
    const uint8_t* picture = pictures_[static_cast<size_t>(buffer)].data();
    if (PaletteSystem* palette = GetGamePalette()) palette->SetSource(picture, 256);
    SetColorTables(picture + 768);
    if (pattern_) {
        pattern_->pixels = const_cast<uint8_t*>(picture) + kSlidePixelsOffset;
        pattern_->Changed();
    }
}

// Call once, before Step: it creates the pattern and sprite that later pictures reuse. The first
// picture is read in one piece, unlike the later ones, followed by the sound of entry 0.
void SlideStream::ShowFirst()
{
    Read(pictures_[static_cast<size_t>(fillBuffer)].data(), kSlidePictureBytes);
    const int32_t firstSound = entries.empty() ? 0 : entries[0].soundBytes;
    Read(sound_.data(), static_cast<uint32_t>(firstSound));
    if (firstSound > 0) {
        if (SoundSystem* sound = GetGameSoundSystem()) {
            PlayParams params;
            params.panMode = 3;
            feed = sound->StartFeedStream(sound_.data(), static_cast<uint32_t>(firstSound), &params, 0);
        }
    }
    pattern_ = new MapPatternNT(640, 480, nullptr);
    // The pixels belong to pictures_, so the pattern must not free them.
    pattern_->external = 1;
    pattern_->pixels = pictures_[static_cast<size_t>(fillBuffer)].data() + kSlidePixelsOffset;
    sprite_ = new Sprite(pattern_, -1, 4);
    sprite_->SetPosition(0, 0, 0);
    sprite_->Show();
    AddShown(system_, sprite_, 2);
    TakePicture(fillBuffer);
    fillOffset = 0;
    fadeState = 0;
    fadeCounter = 8;
    // From here on Step fills the buffer that is not on screen. Entry 0 has been used up above, so
    // it goes on with entry 1.
    fillBuffer ^= 1;
    currentEntry = 1;
}

void SlideStream::Step()
{
    // After the last entry the picture stays as it is, and the script or a key ends the show.
    if (currentEntry >= entryCount) return;
    PaletteSystem* palette = GetGamePalette();
    // State 0 fades in, 2 fades out and 1 rests. Fading in, the counter runs from 8 to 0 and gives
    // levels 0, 32 and so on to 256; fading out, it starts at 7 and gives 224 down to 0. One more
    // call repeats the end level and goes to rest.
    if (fadeState == 0 || fadeState == 2) {
        int32_t level;
        if (fadeCounter >= 0) {
            level = fadeState == 0 ? (8 - fadeCounter) * 32 : fadeCounter * 32;
        } else {
            level = fadeState == 0 ? 256 : 0;
            fadeState = 1;
        }
        if (palette) palette->Fade(level, 0);
        --fadeCounter;
    }
    const Entry& e = entries[static_cast<size_t>(currentEntry)];
    // An entry carries only a piece of the next picture; the pieces add up at fillOffset and must
    // not run over the buffer.
    if (uint64_t{fillOffset} + static_cast<uint32_t>(e.pictureBytes) > kSlidePictureBytes)
        FatalError("!!!", kModule, __LINE__);
    Read(pictures_[static_cast<size_t>(fillBuffer)].data() + fillOffset, static_cast<uint32_t>(e.pictureBytes));
    fillOffset += static_cast<uint32_t>(e.pictureBytes);
    // Read even when nothing plays, because the next entry's picture bytes lie behind the sound.
    Read(sound_.data(), static_cast<uint32_t>(e.soundBytes));
    if (feed != -1 && e.soundBytes > 0) {
        if (SoundSystem* sound = GetGameSoundSystem())
            sound->FeedStream(feed, sound_.data(), static_cast<uint32_t>(e.soundBytes));
    }
    // Kind 2 starts the fade-out and kind 1 shows the finished picture and fades it in. The fade
    // reaches black eight entries after kind 2, so a kind 1 that comes sooner cuts it short.
    if (e.kind == 2) {
        fadeCounter = 7;
        fadeState = 2;
    } else if (e.kind == 1) {
        TakePicture(fillBuffer);
        fillOffset = 0;
        fadeCounter = 8;
        fadeState = 0;
        fillBuffer ^= 1;
    }
    ++currentEntry;
}

// ---- Subtitles -----------------------------------------------------------------------

SlidesTextI::SlidesTextI(const std::vector<uint8_t>& script, size_t& cursor, const std::string& name,
                         const SlideSubtitleContext& context)
    : system_(context.system)
{
    const int32_t seconds = ScriptI32(script, cursor, name);
    const int32_t hundredths = ScriptI32(script, cursor, name);
    lifetime = SlideTimeToFrame(seconds, hundredths);
    size_t end = cursor;
    while (end < script.size() && script[end] != 0) ++end;
    if (end >= script.size()) BrokenShow(name);
    const std::string line(reinterpret_cast<const char*>(script.data() + cursor), end - cursor);
    // The cursor moves on before deciding whether to show the text, so a skipped subtitle leaves
    // it at the next command.
    cursor = end + 1;

    SoundSystem* sound = GetGameSoundSystem();
    const bool narrated = sound && sound->GetDigitalState() != -1;
    // With digital sound present and subtitles switched off nothing is created, and Step answers
    // 0. Without digital sound the text is shown whatever the setting.
    if (narrated && !context.subtitles) return;
    if (!context.font) BrokenShow(name);

    text = new TextPatternA();
    text->Init(context.font);
    text->SetText(line.c_str());
    text->SetLevel(254, 0);
    textSprite = new CSprite(text, -1, 4);
    textSprite->SetAlignment(1, 0);
    textSprite->MoveTo(320, 15, 0);
    // Added but not shown yet: the text appears when the box has finished opening.
    AddShown(system_, textSprite, 0x100);

    int32_t tw = 0, th = 0;
    text->GetSize(&tw, &th);
    // The middle of the text, which starts at y 15: a height of 30 gives 5 + 25 = 30, the same as
    // 15 + 15.
    const int32_t anchorY = 5 + (th + 20) / 2;
    // The box grows in three calls, so each adds a third: a text height of 38 gives 10 a call. The
    // frame below gets the same limits and steps and so keeps to the background's size.
    heightStep = static_cast<int32_t>(static_cast<uint32_t>(th - 8) / 3u);

    background = new ZoomedPatternA("SLIDES.TextBackground");
    background->level = 0x80;
    background->SetZoomLimits(100, 16, 640, 160);
    background->SetZoom(0, 0, 176, heightStep);
    backgroundSprite = new CSprite(background, -1, 4);
    backgroundSprite->SetAlignment(1, 1);
    backgroundSprite->MoveTo(320, anchorY, 0);
    backgroundSprite->Show();
    AddShown(system_, backgroundSprite, 4);

    frame = new ZoomedFrame("SLIDES.TextFrame", 640, 280);
    frame->SetZoomLimits(100, 16, 640, 160);
    frame->SetZoom(0, 0, 176, heightStep);
    frameSprite = new CSprite(frame, -1, 4);
    frameSprite->SetAlignment(1, 1);
    frameSprite->MoveTo(320, anchorY, 0);
    frameSprite->Show();
    AddShown(system_, frameSprite, 5);

    phase = 0;
    counter = 4;
}

SlidesTextI::~SlidesTextI()
{
    LetGo(system_, textSprite, text);
    LetGo(system_, backgroundSprite, background);
    LetGo(system_, frameSprite, frame);
}

int32_t SlidesTextI::Step()
{
    if (!textSprite) return 0;
    // A counter at or below 0 ends the phase, so a short lifetime still closes.
    if (--counter > 0) {
        if (phase != 1) {
            background->Step();
            frame->Step();
        }
        return 1;
    }
    if (phase == 0) {
        // Opening and closing take four calls each, hence the 8. A lifetime of 50 leaves 42 calls
        // of standing text, and the fiftieth call answers 0.
        counter = lifetime - 8;
        phase = 1;
        textSprite->Show();
        return 1;
    }
    if (phase == 1) {
        counter = 4;
        phase = 2;
        // The same step with its sign turned, so three calls undo the growth. The text is hidden
        // before the box begins to shrink.
        const int32_t back = static_cast<int32_t>(0u - static_cast<uint32_t>(heightStep));
        background->SetZoom(0, 0, -176, back);
        frame->SetZoom(0, 0, -176, back);
        textSprite->Hide();
        return 1;
    }
    return 0;
}

// ---- The script --------------------------------------------------------------------

int32_t RunSlideScript(int32_t frame)
{
    SlideShowState& s = Show();
    PollPoint();
    // Live subtitles step first, so a slot freed in this frame can take a new subtitle from this
    // frame's block.
    for (auto& sub : s.subtitles) {
        if (sub && sub->Step() == 0) sub.reset();
    }
    if (s.pendingFrame == -1) {
        const int32_t seconds = ScriptI32(s.script, s.cursor, s.scriptName);
        const int32_t hundredths = ScriptI32(s.script, s.cursor, s.scriptName);
        s.pendingFrame = SlideTimeToFrame(seconds, hundredths);
    }
    // The test is for equality and a call runs at most one block, so block times must rise to a
    // later frame each time. A block whose frame has passed would hold up the rest of the script.
    if (frame != s.pendingFrame) return 0;
    s.pendingFrame = -1;
    for (;;) {
        if (s.cursor >= s.script.size()) BrokenShow(s.scriptName);
        const uint8_t code = s.script[s.cursor++];
        if (code == 0) return 0;
        if (code == 100) return 1;
        // Other codes are passed over as single bytes without parameters.
        if (code != 1) continue;
        auto sub = std::make_unique<SlidesTextI>(s.script, s.cursor, s.scriptName, s.context);
        // The first step is taken at once; a subtitle that shows nothing answers 0 and is dropped
        // here without taking a slot.
        if (sub->Step() == 0) continue;
        for (auto& slot : s.subtitles) {
            if (!slot) {
                slot = std::move(sub);
                break;
            }
        }
        // With every slot taken the new subtitle goes after its first step.
    }
}

int32_t RunSlideShow(const char* name, VSS_System* system, Font* const* fonts, std::atomic<int32_t>* tickCounter,
                     int32_t subtitles)
{
    SlideShowState& s = Show();
    // The subtitles' pictures stay loaded for the whole show.
    void* record = nullptr;
    const SharedKey textFrame = GetSharedData(static_cast<int32_t>(SharedTypeId::File), "SLIDES.TextFrame", &record);
    const SharedKey framePict = GetSharedData(static_cast<int32_t>(SharedTypeId::File), "SLIDES.FramePict", &record);
    const SharedKey textBack =
        GetSharedData(static_cast<int32_t>(SharedTypeId::SpriteRes), "SLIDES.TextBackground", &record);

    for (auto& sub : s.subtitles) sub.reset();
    s.pendingFrame = -1;
    s.context = {system, fonts ? fonts[0] : nullptr, subtitles};
    char scriptName[160];
    std::snprintf(scriptName, sizeof scriptName, "%s.Data.%s", name, TextString(kTextLanguageSuffix));
    s.scriptName = scriptName;
    s.script = ReadWholeResource(scriptName);
    s.cursor = 0;
    // Keys pressed before the show must not end it at once.
    FlushInput();

    int32_t result = 0;
    {
        // The inner block destroys the stream, and with it the picture sprite and sound feed,
        // before the shared pictures are released.
        SlideStream stream(name, system);
        stream.ShowFirst();
        RunSlideScript(0);
        int32_t frame = 1;
        // Ticks that passed while loading are thrown away, so the first frame is not cut short.
        tickCounter->store(0);
        while (!ShowInputEnds()) {
            PollPoint();
            // A frame lasts at least two ticks. The counter is cleared, not reduced by two, so a
            // delay slows the show down and no frame is skipped, which the equality test in
            // RunSlideScript depends on.
            if (tickCounter->load() > 1) {
                tickCounter->store(0);
                stream.Step();
                if (RunSlideScript(frame) == 1) {
                    // Only the script's end code gives 1; stopping by input leaves 0.
                    result = 1;
                    break;
                }
                if (system) {
                    system->Unlock();
                    system->Lock();
                }
                ++frame;
            } else {
                IdleWaitWithoutPoll();
            }
        }
        // The subtitles go while the sprite system and their shared pictures are still held.
        for (auto& sub : s.subtitles) sub.reset();
    }
    s.script.clear();
    if (textFrame) ReleaseSharedData(static_cast<int32_t>(SharedTypeId::File), textFrame);
    if (framePict) ReleaseSharedData(static_cast<int32_t>(SharedTypeId::File), framePict);
    if (textBack) ReleaseSharedData(static_cast<int32_t>(SharedTypeId::SpriteRes), textBack);
    s.context = {};
    FlushInput();
    return result;
}
