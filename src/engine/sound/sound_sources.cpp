/*
 * Keeps a table of positioned emitters and one listener, and turns their geometry into volume, pan
 * and frequency for voices of the SoundSystem. Add, MoveSource and MoveListener only record state
 * and mark it as changed; Update then walks the table, and UpdateEmitter starts, adjusts or stops
 * each voice it visits. Init must come first, since it stores the system and reads its digital
 * state and stereo setting once. An emitter's sound field links it to its voice and also tells
 * whether it has been tried yet.
 */
#include "engine/sound/sound_sources.h"

#include "engine/vos/geometry.h"

#include <cstdlib>
#include <cstring>

namespace {

// Rounds 16.16 to whole units, halves upward: 0x18000 gives 2 and -0x8000 gives 0. The 64-bit sum
// keeps values near INT32_MAX from overflowing.
int32_t Round16(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 0x8000) >> 16); }

// The voice volume (0 to 32,767) of an emitter at gain g.
int32_t EmitterVolume(int32_t volume, int32_t g)
{
    // Both factors are 16.16, so volume 0x10000 at gain 0x8000 gives 0x8000 here and 16,384 after
    // the scaling below.
    int64_t v = (static_cast<int64_t>(volume) * g) >> 16;
    return static_cast<int32_t>((v * 32767 + 0x8000) >> 16);
}

} // namespace

int32_t ComputeEmitterPan(int32_t listenerX, int32_t listenerY, int32_t emitterX, int32_t emitterY,
                          int32_t listenerAngle, int32_t reverse)
{
    int64_t dx = static_cast<int64_t>(emitterX) - listenerX;
    int64_t dy = static_cast<int64_t>(emitterY) - listenerY;
    // Within 32 units on both axes the direction would swing wildly with small moves, so the pan
    // stays in the centre.
    if (std::llabs(dx) < 32 && std::llabs(dy) < 32) return 0x8000;
    // Ten times both points gives the same direction; the unscaled points
    // cannot overflow.
    int32_t a = WrapAngle256(DirectionAngle(listenerX, listenerY, emitterX, emitterY) - listenerAngle);
    bool right;
    int32_t offset;
    // A full turn is 256 steps. The offset is 0 at 64 and 192 and peaks at 0 and 128 with 64 * 480
    // = 30,720, so the pan stays between 2,048 and 63,488.
    if (a <= 64) {
        right = true;
        offset = (64 - a) * 480;
    } else if (a < 128) {
        right = false;
        offset = (a - 64) * 480;
    } else if (a < 192) {
        right = false;
        offset = (192 - a) * 480;
    } else {
        right = true;
        offset = (a - 192) * 480;
    }
    if (reverse) right = !right;
    return right ? 0x8000 + offset : 0x8000 - offset;
}

int32_t ComputeDopplerFactor(int32_t listenerX, int32_t listenerY, int32_t listenerVx, int32_t listenerVy,
                             int32_t emitterX, int32_t emitterY, int32_t emitterVx, int32_t emitterVy)
{
    // The line from the emitter to the listener, as an angle whose cosine
    // and sine are the x and y of that direction (y pointing down the screen).
    int32_t theta = WrapAngle256(-DirectionAngle(emitterX, emitterY, listenerX, listenerY));
    int64_t dvx = static_cast<int64_t>(emitterVx) - listenerVx;
    int64_t dvy = static_cast<int64_t>(emitterVy) - listenerVy;
    int64_t p = ((dvx * Cosine(theta)) >> 16) + ((dvy * Sine(theta)) >> 16);
    // 0x200000 is 32.0 in 16.16. Closing in at 16.0 gives 0x300000 / 0x200000, a factor of 0x18000
    // or 1.5; moving apart at 32.0 or more ends at 0.
    int64_t factor = (p + 0x200000) * 65536 / 0x200000;
    if (factor > INT32_MAX) factor = INT32_MAX;
    if (factor < 0) factor = 0;
    return static_cast<int32_t>(factor);
}

void SoundSources::Init(SoundSystem* system, int32_t nearThreshold, int32_t farThreshold)
{
    system_ = system;
    for (SoundEmitter& e : emitters_) e = SoundEmitter();
    count_ = 0;
    nextId_ = 1;
    mode_ = 0;
    listenerChanged_ = 0;
    listenerX_ = listenerY_ = listenerVx_ = listenerVy_ = listenerAngle_ = 0;
    nearThreshold_ = nearThreshold;
    farThreshold_ = farThreshold;
    digitalState_ = system ? system->GetDigitalState() : -1;
    reverseStereo_ = system ? system->IsStereoReversed() : 0;
}

int SoundSources::Find(int32_t id) const
{
    for (int i = 0; i < count_; ++i) {
        if (emitters_[i].id == id) return i;
    }
    return -1;
}

// Closes the gap and keeps the order, so indexes above this one shift down. The voice is not
// touched; callers deal with it first.
void SoundSources::RemoveAt(int index)
{
    for (int i = index; i + 1 < count_; ++i) emitters_[i] = emitters_[i + 1];
    --count_;
    emitters_[count_] = SoundEmitter();
}

int32_t SoundSources::Add(const char* sampleName, int32_t x, int32_t y, int32_t volume, int32_t loop,
                          int32_t loopStart, int32_t loopLength, int32_t vx, int32_t vy)
{
    if (!sampleName || !*sampleName) return -1;
    if (digitalState_ == -1 || count_ >= kMaxEmitters) return 0;
    SoundEmitter& e = emitters_[count_++];
    e = SoundEmitter();
    e.id = nextId_++;
    e.sound = -2;
    e.x = Round16(x);
    e.y = Round16(y);
    e.vx = vx;
    e.vy = vy;
    e.volume = volume;
    // Nothing plays yet: the next Update sees the mark and the -2 and tries to start the voice.
    e.changed = 1;
    e.loop = loop;
    e.loopStart = loopStart;
    e.loopLength = loopLength;
    std::strncpy(e.name, sampleName, kEmitterNameLength);
    e.name[kEmitterNameLength] = '\0';
    return e.id;
}

int32_t SoundSources::MoveSource(int32_t id, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    int i = Find(id);
    if (i < 0) return 0;
    SoundEmitter& e = emitters_[i];
    int32_t rx = Round16(x);
    int32_t ry = Round16(y);
    // The comparison uses rounded positions, so a move within the same unit with equal velocities
    // costs no voice update.
    if (rx != e.x || ry != e.y || vx != e.vx || vy != e.vy) {
        e.x = rx;
        e.y = ry;
        e.vx = vx;
        e.vy = vy;
        e.changed = 1;
    }
    return 1;
}

void SoundSources::MoveListener(int32_t x, int32_t y, int32_t angle, int32_t vx, int32_t vy)
{
    int32_t rx = Round16(x);
    int32_t ry = Round16(y);
    if (rx == listenerX_ && ry == listenerY_ && angle == listenerAngle_ && vx == listenerVx_ && vy == listenerVy_) {
        return;
    }
    listenerX_ = rx;
    listenerY_ = ry;
    listenerAngle_ = angle;
    listenerVx_ = vx;
    listenerVy_ = vy;
    listenerChanged_ = 1;
}

void SoundSources::Remove(int32_t id)
{
    int i = Find(id);
    if (i < 0) return;
    if (emitters_[i].sound >= 0 && system_) system_->StopSound(emitters_[i].sound);
    RemoveAt(i);
}

// Lets a playing voice finish by itself: its loop count becomes 1 and the emitter is forgotten, so
// later updates and StopAll no longer reach it.
void SoundSources::RemoveAfterPlay(int32_t id)
{
    int i = Find(id);
    if (i < 0) return;
    if (emitters_[i].sound >= 0 && system_) system_->SetSoundLoops(emitters_[i].sound, 1);
    RemoveAt(i);
}

// The emitters and their handles stay in the table. UpdateEmitter later finds the voice gone, sets
// the handle to -1 and has a sound without loop removed.
void SoundSources::StopAll()
{
    if (!system_) return;
    for (int i = 0; i < count_; ++i) {
        if (emitters_[i].sound >= 0) system_->StopSound(emitters_[i].sound);
    }
}

void SoundSources::SetMode(int32_t mode)
{
    mode_ = mode;
    listenerChanged_ = 1;
}

void SoundSources::Update()
{
    // Runs backwards because RemoveAt shifts down only entries that were already visited.
    for (int i = count_ - 1; i >= 0; --i) {
        SoundEmitter& e = emitters_[i];
        // Sounds without loop are visited even when nothing moved, since that is how their end is
        // noticed.
        if (!e.changed && e.loop && !listenerChanged_) continue;
        if (UpdateEmitter(i)) RemoveAt(i);
        else e.changed = 0;
    }
    listenerChanged_ = 0;
}

int32_t SoundSources::UpdateEmitter(int index)
{
    SoundEmitter& e = emitters_[index];
    int64_t dx = static_cast<int64_t>(e.x) - listenerX_;
    int64_t dy = static_cast<int64_t>(e.y) - listenerY_;
    int64_t d2 = dx * dx + dy * dy;
    int64_t nearLimit = Round16(nearThreshold_);
    int32_t g;
    if (d2 <= nearLimit) {
        g = 0x10000;
    } else if (d2 >= farThreshold_ || farThreshold_ <= 0) {
        g = 0;
    } else {
        // Linear in the squared distance: with farThreshold_ 10,000 and d2 2,500 the gain is
        // 0x10000 - 16,384 = 0xC000, or 0.75. The branch above has ruled out a zero divisor.
        int64_t v = 0x10000 - d2 * 65536 / farThreshold_;
        g = static_cast<int32_t>(v < 0 ? 0 : v);
    }
    if (mode_ == 1) g = 0;

    if (!system_) return 0;
    if (e.sound >= 0) {
        // Below 1/64 of full gain the voice is given up. A looping emitter stays to start again
        // when in range; another one is removed.
        if (g < 0x400) {
            system_->StopSound(e.sound);
            e.sound = -1;
            return e.loop ? 0 : 1;
        }
        if (!system_->IsSoundPlaying(e.sound)) {
            system_->StopSound(e.sound);
            e.sound = -1;
            return e.loop ? 0 : 1;
        }
        system_->SetSoundFrequency(e.sound, ComputeDopplerFactor(listenerX_, listenerY_, listenerVx_, listenerVy_,
                                                                 e.x, e.y, e.vx, e.vy));
        system_->SetSoundPan(e.sound, ComputeEmitterPan(listenerX_, listenerY_, e.x, e.y, listenerAngle_, reverseStereo_));
        system_->SetSoundVolume(e.sound, EmitterVolume(e.volume, g));
        return 0;
    }
    // A sound without loop gets one attempt: if it was out of range or PlaySample failed, the
    // handle is -1 and this visit removes it.
    if (!e.loop && e.sound == -1) return 1;
    if (g < 0x400) {
        e.sound = -1;
        return 0;
    }
    PlayParams params;
    params.loop = e.loop ? 0x7000 : 0;
    params.loopStart = e.loopStart;
    params.loopLength = e.loopLength;
    params.volume = EmitterVolume(e.volume, g);
    params.frequency = ComputeDopplerFactor(listenerX_, listenerY_, listenerVx_, listenerVy_, e.x, e.y, e.vx, e.vy);
    params.pan = ComputeEmitterPan(listenerX_, listenerY_, e.x, e.y, listenerAngle_, reverseStereo_);
    e.sound = system_->PlaySample(e.name, &params, -1);
    return 0;
}
