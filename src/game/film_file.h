// Film files: the recorder that writes every decoded packet of a mission
// into its film as the mission goes, the player that checks a whole film
// and hands its frame records back for a replay, and the list of the films
// in ".\films\". The main flow, the mission run and the frame ticks call
// them on the game thread; the fatal path closes a film being recorded.
//
// A film: the 16-byte signature, the 192-byte `GameSetup`, 40 bytes of name
// per player, then frame records (frame number, packets of player, length
// and chunks, the end byte 0xFF): the frame-0 and frame-1 markers, the
// records of the steps after a decode with chunks, the end marker.
#pragma once

#include "game/frame_packet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct MissionParams;
struct MissionResult;

inline constexpr char kFilmSignature[] = "Vorn Demo File  "; // 16 bytes, no terminator in the file
inline constexpr size_t kFilmSignatureSize = 16;
inline constexpr size_t kFilmHeadSize = kFilmSignatureSize + kGameSetupSize; // 208
inline constexpr size_t kFilmNameSize = 40;
inline constexpr uint32_t kFilmEndFrame = 0xFFFFFFFF;
inline constexpr uint32_t kFilmFrameMask = 0x7FFFFFFF; // bit 31 only marks the end
inline constexpr uint8_t kFilmRecordEnd = 0xFF;
inline constexpr size_t kFilmMarkersSize = 10; // the frame-0 and frame-1 markers
inline constexpr int32_t kFilmBufferSize = 0x10000;
inline constexpr int kMaxFilmPlayers = 10;
inline constexpr const char* kLastMissionFilm = ".\\r\\lastmiss.d";
inline constexpr const char* kFilmDirectory = ".\\films\\";

// The DOS path of a film's file name: the last mission's film
// ".\r\lastmiss.d" itself, or a plain name (no separator, drive or "..")
// under ".\films\". Empty for any other name, or one not ended within its
// 16 bytes.
std::string FilmPath(const std::array<char, 16>& fileName);

// --- Recording ---------------------------------------------------------

// Creates the film file (emptying an old one) and starts the buffer with the
// signature, the record (its last 16 bytes cleared) and zeroed room for the
// names. 1 when recording, 0 when the record names no film file, holds no 1
// to 10 players or the file cannot be made (nothing is recorded then).
int OpenFilmRecord(const GameSetup& setup, int32_t capacity);
// Append to the current frame record; the buffer goes to the file whenever
// the next bytes would not fit. Nothing while not recording.
void FilmWriteFrame(uint32_t frame);
void FilmWriteEnd();
void FilmWritePacket(int player, int length, const uint8_t* chunks);
// While recording: writes out the buffer and brings the head up to date
// (steps, kills, score, seed of the result; mission id, difficulty, bonus
// flag and start spots of the params; the names of the current mission's
// name table), then goes on at the end of the file. The bonus flag is the
// params' flag, or 2 when that is 0 and the mission makes bonus objects.
void FilmCheckpoint(const MissionParams* params, const MissionResult* result);
// The same, then closes the file; in any state frees the buffer or the film
// played and clears both flags. Either record may be null (its fields stay).
void CloseFilm(const MissionParams* params, const MissionResult* result);

bool FilmRecording();
bool FilmPlaying();

// --- Playback ----------------------------------------------------------

// True when the bytes are a film that playback can run to its end: head and
// names there (each name ended within its 40 bytes), 1 to 10 players, the
// viewed player among them, difficulty 0 to 3, the two markers, then whole
// frame records whose packets name a player below the count, fit their
// length and hold only known chunks that fit and name players below the
// count. The end marker may be missing; what follows it is never read.
bool FilmBytesValid(std::span<const uint8_t> bytes);

// Loads the film that setup's file name names and checks it whole; on
// success fills setup from the film's head (keeping the file name it was
// opened under) and the current mission's name table from its names, and
// sets the playing flag: 1. A film missing, cut short or malformed gives 0
// and changes nothing.
int OpenFilmPlayback(GameSetup& setup, int32_t whole);
// Moves the read position past the frame-0 and frame-1 markers.
void FilmSkipMarkers();
// The frame number of the record at the read position, bit 31 cleared;
// false when the film has no further record.
bool FilmNextFrame(uint32_t& frame);
struct FilmPacket {
    int player = 0;
    const uint8_t* chunks = nullptr; // inside the loaded film
    int length = 0;
};
// The packets of the record at the read position, in order; the read
// position moves past its end byte.
std::vector<FilmPacket> FilmReadRecord();
// The names the playing film holds (players x 40 bytes).
std::span<const uint8_t> FilmNames();

// --- Film list ---------------------------------------------------------

// One record per film in ".\films\" (its file name field holding the name
// it was listed under), then the last mission's entry and room for one
// more: count + 2 entries.
struct FilmList {
    std::vector<GameSetup> entries;
    int32_t count = 0; // the films, not the last mission's entry
    GameSetup& LastMission() { return entries[static_cast<size_t>(count)]; }
};
FilmList& Films();

// Lists the films ".\films\*.d" in name order: names of at most 15 bytes
// that name a film, files of at least 208 bytes; then LoadLastMissionEntry
// and SortFilmList.
void ListFilms();
// Reads ".\r\lastmiss.d"'s record into the last mission's entry; its player
// count is -1 when there is no such file or it is too short for its head.
void LoadLastMissionEntry();
// Shell sort of the films (not the last mission's entry) by title.
void SortFilmList();
void FreeFilmList();
// Whether title a sorts before b: bytes compared unsigned within the 32-byte
// fields, a prefix first; equal titles do not.
bool FilmTitleBefore(const GameSetup& a, const GameSetup& b);
