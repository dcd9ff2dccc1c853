// The real sound device: one SDL audio device at the mixing rate, 16-bit
// stereo; SDL converts when the hardware wants another format. SDL's own
// SDL_AUDIODRIVER setting picks the driver; VORN_AUDIO_DRIVER overrides it.
#include "platform/audio_device.h"

#include <SDL.h>

#include <cstdlib>

namespace platform {
namespace {

struct SdlAudioState {
    SDL_AudioDeviceID id = 0;
    AudioDevice* device = nullptr;
};

SdlAudioState& state()
{
    static SdlAudioState s;
    return s;
}

void SDLCALL Callback(void* userdata, Uint8* stream, int len)
{
    auto* device = static_cast<AudioDevice*>(userdata);
    device->Render(reinterpret_cast<int16_t*>(stream), len / 4);
}

bool Open(AudioDevice* device)
{
    SdlAudioState& s = state();
    if (const char* driver = std::getenv("VORN_AUDIO_DRIVER"); driver && *driver) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kAudioMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512; // about 23 ms: small against the 50 ms refill
    want.callback = Callback;
    want.userdata = device;
    SDL_AudioSpec have{};
    s.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    s.device = device;
    SDL_PauseAudioDevice(s.id, 0);
    return true;
}

void Close()
{
    SdlAudioState& s = state();
    if (s.id != 0) {
        SDL_CloseAudioDevice(s.id);
        s.id = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.device = nullptr;
}

} // namespace

const AudioBackend& SdlAudioBackend()
{
    static const AudioBackend backend{Open, Close, StartThreadedAudioTimer, StopThreadedAudioTimer};
    return backend;
}

} // namespace platform
