// The headless sound device: nothing is played; the mix is rendered into a
// capture buffer when the test advances the audio clock, and the refill timer
// ticks at its times on that clock.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// When false, opening the headless device fails (no sound hardware).
void SetHeadlessAudioAvailable(bool available);

// Renders frames of the mix (at kAudioMixRate) into the capture buffer.
void RenderHeadlessAudio(int frames);
// Runs n ticks of the refill timer without rendering.
void FireHeadlessAudioTimer(int n);
// Advances the audio clock by ms milliseconds: renders the frames of that
// time and fires every refill tick that falls due in it, in time order.
void AdvanceHeadlessAudio(int ms);
// The rendered mix: interleaved left and right 16-bit values.
std::vector<int16_t> HeadlessAudioCapture();
void ClearHeadlessAudioCapture();
bool HeadlessAudioTimerRunning();

} // namespace platform
