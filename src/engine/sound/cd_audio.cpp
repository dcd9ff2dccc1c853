/*
 * Plays ripped track files as the music of a CD. Playing and counting look up the drive and list
 * its directory afresh, so a changed disc is noticed without any cache to clear. CdAudioOpen has
 * to succeed before either works; the sound device is opened by the first play that needs it and
 * kept until CdAudioClose. One static state holds the open flag, the device and the current
 * stream, which is shared with the device.
 */
#include "engine/sound/cd_audio.h"

#include "platform/audio_device.h"
#include "platform/dos_path.h"

#include <sndfile.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kDriveCount = 30;

// One ripped track, decoded as it plays.
class TrackStream : public platform::AudioStream {
public:
    // The constructor is private, so a stream exists only around a file that opened and has
    // channels, a rate and frames; the destructor can then close the handle unconditionally.
    static std::shared_ptr<TrackStream> Open(const std::string& path)
    {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file) return nullptr;
        if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
            sf_close(file);
            return nullptr;
        }
        return std::shared_ptr<TrackStream>(new TrackStream(file, info));
    }
    ~TrackStream() override { sf_close(file_); }
    int Channels() const override { return info_.channels; }
    int Rate() const override { return info_.samplerate; }
    int Read(int16_t* out, int frames) override
    {
        // A frame is one sample for each channel, so out needs frames x Channels() values: 512
        // stereo frames fill up to 1024. The end of the file and a read error both give 0.
        sf_count_t got = sf_readf_short(file_, out, frames);
        return got > 0 ? static_cast<int>(got) : 0;
    }

private:
    TrackStream(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    SNDFILE* file_;
    SF_INFO info_;
};

struct CdAudioState {
    bool open = false;
    platform::AudioDevice* device = nullptr; // held from the first play to the close
    std::shared_ptr<TrackStream> playing;
};

CdAudioState& state()
{
    static CdAudioState s;
    return s;
}

// The drive of the "cdaudio" device: the first CD drive of the map.
int DeviceDrive()
{
    for (int i = 0; i < kDriveCount; ++i) {
        if (platform::IsCdDrive(i)) return i;
    }
    return -1;
}

bool DiscIn(int drive)
{
    if (drive < 0 || drive >= kDriveCount || !platform::IsCdDrive(drive)) return false;
    std::string dir = platform::DriveDirectory(drive);
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    // An empty or unreadable directory counts as a drive without a disc.
    return !ec && it != std::filesystem::directory_iterator();
}

// The disc's audio tracks by number: trackNN with a known ending, any case.
std::map<int, std::string> AudioTracks(int drive)
{
    std::map<int, std::string> tracks;
    if (!DiscIn(drive)) return tracks;
    // The order is the preference: with track02.ogg and track02.wav both present, rank 0 beats
    // rank 2 and the wav is kept, in whatever order the directory lists them.
    static const char* const kEndings[] = {"wav", "flac", "ogg"};
    std::map<int, int> rank;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(platform::DriveDirectory(drive), ec)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The length test comes first so that the characters at 5 to 7 exist: two digits and a
        // dot, with at least one character of ending behind them.
        if (name.size() < 9 || name.compare(0, 5, "track") != 0 || !std::isdigit(static_cast<unsigned char>(name[5])) ||
            !std::isdigit(static_cast<unsigned char>(name[6])) || name[7] != '.') {
            continue;
        }
        int number = (name[5] - '0') * 10 + (name[6] - '0');
        std::string ending = name.substr(8);
        for (int r = 0; r < 3; ++r) {
            if (ending != kEndings[r] || number == 0) continue;
            std::error_code fec;
            // A directory with a fitting name is passed over; the error code form keeps a failing
            // query from throwing.
            if (!entry.is_regular_file(fec)) break;
            auto it = rank.find(number);
            if (it == rank.end() || r < it->second) {
                rank[number] = r;
                tracks[number] = entry.path().string();
            }
        }
    }
    return tracks;
}

} // namespace

int CdAudioOpen()
{
    CdAudioState& s = state();
    // A drive is enough here; the disc is checked at each play.
    if (DeviceDrive() < 0) return 0;
    s.open = true;
    return 1;
}

void CdAudioClose()
{
    CdAudioState& s = state();
    // This must come before the device is closed, as CdAudioPause takes the stream off through
    // s.device.
    CdAudioPause();
    if (s.device) {
        platform::CloseAudioDevice();
        s.device = nullptr;
    }
    s.open = false;
}

int CdAudioPlay(int n)
{
    CdAudioState& s = state();
    if (!s.open) return -1;
    int drive = DeviceDrive();
    if (!DiscIn(drive)) return -1;
    std::map<int, std::string> tracks = AudioTracks(drive);
    // Music follows the data track if there is one: n = 0 gives track 0 + 1 + 1 = 2 when track 1
    // has no file, else track 1. The number is cut to 8 bits.
    int dataTrack = tracks.count(1) ? 0 : 1;
    int track = (n + 1 + dataTrack) & 0xFF;
    auto it = tracks.find(track);
    if (it == tracks.end()) return -1;
    // The new file is opened before the old stream is replaced, so a failure up to here leaves the
    // earlier music playing.
    std::shared_ptr<TrackStream> stream = TrackStream::Open(it->second);
    if (!stream) return -1;
    if (!s.device) s.device = platform::OpenAudioDevice();
    if (!s.device) return -1;
    s.playing = stream;
    s.device->SetMusicStream(stream);
    return n;
}

void CdAudioPause()
{
    CdAudioState& s = state();
    if (s.device && s.playing) s.device->SetMusicStream(nullptr);
    // The position goes with the stream; the next CdAudioPlay opens the file again from its start.
    s.playing.reset();
}

int CdAudioHasStopped()
{
    CdAudioState& s = state();
    if (!s.open || !s.device || !s.playing) return 1;
    // A track that has run out leaves s.playing set, so only the device can tell.
    return s.device->IsMusicPlaying() ? 0 : 1;
}

int CdAudioTrackCount()
{
    CdAudioState& s = state();
    if (!s.open) return 0;
    int drive = DeviceDrive();
    if (!DiscIn(drive)) return 0;
    std::map<int, std::string> tracks = AudioTracks(drive);
    // The map is sorted, so its last key is the highest track: files for 2, 3 and 5 give 5, gaps
    // included. A disc without track files counts as its data track alone.
    return tracks.empty() ? 1 : tracks.rbegin()->first;
}

int CdAudioMediaPresent()
{
    return state().open && DiscIn(DeviceDrive()) ? 1 : 0;
}

// This form ignores the open flag, so it works before CdAudioOpen; DiscIn rejects an index out of
// range.
int CdAudioMediaPresent(int driveIndex) { return DiscIn(driveIndex) ? 1 : 0; }

int ListCdRomDrives(uint8_t* out)
{
    int count = 0;
    for (int i = 0; i < kDriveCount; ++i) {
        if (platform::IsCdDrive(i)) out[count++] = static_cast<uint8_t>(i);
    }
    return count;
}

int IsCdRomDrive(char letter)
{
    // Setting bit 0x20 folds upper case to lower, so 'D' and 'd' both give 3.
    int idx = (letter | 0x20) - 'a';
    return idx >= 0 && idx < kDriveCount && platform::IsCdDrive(idx) ? 1 : 0;
}
