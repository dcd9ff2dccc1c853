// The disc number on the game CD's label file "vorn_cd.lbl" (the label path
// that the data location found): the main flow reads it at start-up, the
// disc prompt before a mission's map archives are opened.
#pragma once

#include <cstdint>

inline constexpr int kDiscLabelBytes = 16;
inline constexpr int kDiscLabelByte = 6;
// Byte 6 is stored as ((disc ^ xor key) + subtract key) & 0xFF.
inline constexpr uint8_t kDiscLabelSubtractKey = 0x5D;
inline constexpr uint8_t kDiscLabelXorKey = 0xC3;
// A label too short to hold the disc byte.
inline constexpr int kUnknownDisc = 255;

// 1 when the located label file exists.
int DiscLabelPresent();
// The disc number 0..255 of the CD in the drive; a label shorter than 7
// bytes reads as 255. No label file: fatal "No CDs with VORN found!".
int ReadDiscNumber();
