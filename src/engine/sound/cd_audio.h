// CD music control over the drive map: a CD drive's audio tracks are ripped
// files in its directory.
#pragma once

#include <cstdint>

int CdAudioOpen();
void CdAudioClose();
int CdAudioPlay(int n);
void CdAudioPause();
int CdAudioHasStopped();
int CdAudioTrackCount();
int CdAudioMediaPresent();
// Appends the index (0 = "A") of every CD-ROM drive among 0 to 29 to out,
// which has room for 30; returns the count.
int ListCdRomDrives(uint8_t* out);
int IsCdRomDrive(char driveLetter);
