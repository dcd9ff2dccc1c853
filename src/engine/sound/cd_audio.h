// CD music control over the drive map. The "cdaudio" device is the first CD
// drive of the map; a drive is a CD when the drive map says so (a mounted
// disc, or the directory named by VORN_CD). Its audio tracks are ripped
// files trackNN.wav, trackNN.flac or trackNN.ogg in the drive's directory;
// the music plays through the sound device. A track 1 without a file is the
// disc's data track.
#pragma once

#include <cstdint>

// 1 when a CD drive exists (the device opens), else 0.
int CdAudioOpen();
void CdAudioClose();
// Plays music n (0 = the first audio track) to the end of its track; n, or
// -1 when it cannot be played (no device, no disc, no such track).
int CdAudioPlay(int n);
// Stops the music.
void CdAudioPause();
// 1 unless the music plays.
int CdAudioHasStopped();
// The disc's number of tracks (its data track counted), 0 without a disc.
int CdAudioTrackCount();
// Nonzero when a disc is in the device's drive.
int CdAudioMediaPresent();
// Nonzero when a disc is in the drive of that index (0 = "A").
int CdAudioMediaPresent(int driveIndex);
// Appends the index (0 = "A") of every CD-ROM drive among 0 to 29 to out,
// which has room for 30; returns the count.
int ListCdRomDrives(uint8_t* out);
int IsCdRomDrive(char driveLetter);
