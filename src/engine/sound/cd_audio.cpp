// Placeholder until the CD layer lands: drives come from the drive map, no
// audio is played.
#include "engine/sound/cd_audio.h"

#include "platform/dos_path.h"

int CdAudioOpen() { return 0; }
void CdAudioClose() {}
int CdAudioPlay(int n) { return n; }
void CdAudioPause() {}
int CdAudioHasStopped() { return 1; }
int CdAudioTrackCount() { return 0; }
int CdAudioMediaPresent() { return 0; }

int ListCdRomDrives(uint8_t* out)
{
    int count = 0;
    for (int i = 0; i < 30; ++i) {
        if (platform::IsCdDrive(i)) out[count++] = static_cast<uint8_t>(i);
    }
    return count;
}

int IsCdRomDrive(char letter)
{
    int idx = (letter | 0x20) - 'a';
    return idx >= 0 && idx < 30 && platform::IsCdDrive(idx) ? 1 : 0;
}
