/*
 * Writes a mission's packets into a film as they come, and hands a checked film back as frame
 * records. Recorded bytes gather in a buffer that is flushed to the file; the head and names go
 * out with provisional contents and are later overwritten in place. Playback loads and checks the
 * film before it touches shared state, then walks it with a single read position, so the readers
 * rely on that check instead of repeating it. Recorder, player and film list share one state, held
 * by the current engine.
 */
#include "game/film_file.h"

#include "common/byte_io.h"
#include "engine/system/engine_context.h"
#include "engine/system/file_layer.h"
#include "game/game_io.h"
#include "game/mission_result.h"
#include "world/core/mission_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// A film holds far less than this; a bigger file is no film of ours.
constexpr int32_t kMaxFilmBytes = 256 << 20;
// Room for the head and the names at least, whatever the caller asks.
constexpr int32_t kMinFilmBuffer = static_cast<int32_t>(kFilmHeadSize + kFilmNameSize * kMaxFilmPlayers) + 1024;

struct FilmState {
    // The recorder.
    bool recording = false;
    int handle = -1;
    // Kept for the message that CloseFilm prints when a write has failed.
    std::string path;
    int players = 0;
    std::vector<uint8_t> buffer; // capacity bytes reserved
    size_t capacity = 0;
    bool writeFailed = false;
    // The player.
    bool playing = false;
    // Cut off where the checked records end. The packets and names handed out point into this
    // vector, so they are valid only while this film stays loaded.
    std::vector<uint8_t> film;
    size_t readPos = 0;
    int playPlayers = 0;
    // The list.
    FilmList list;
};

FilmState& State() { return CurrentEngine().Get<FilmState>(); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A plain name under ".\films\": no separator, drive, "." or "..", nothing a
// path could be read from.
bool PlainFilmName(const std::string& name)
{
    // The leading dot test refuses "." and "..", and also a name such as ".x".
    if (name.empty() || name[0] == '.') return false;
    return name.find_first_of("\\/:") == std::string::npos;
}

void WriteOut(FilmState& s, const void* data, size_t size)
{
    // A short write does not stop the recording; it only sets writeFailed, which stays set until
    // the next film is opened.
    if (size == 0 || s.handle < 0) return;
    if (FileWrite(s.handle, data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) s.writeFailed = true;
}

void Flush(FilmState& s)
{
    WriteOut(s, s.buffer.data(), s.buffer.size());
    s.buffer.clear();
}

void Append(FilmState& s, const uint8_t* bytes, size_t size)
{
    if (!s.recording) return;
    // After the flush the bytes fit: the largest piece is a packet of 2 + 255 bytes, and the
    // capacity is at least 208 + 400 + 1024 = 1632.
    if (s.buffer.size() + size > s.capacity) Flush(s);
    s.buffer.insert(s.buffer.end(), bytes, bytes + size);
}

// Writes the buffer out and the head with the mission's fields over the one
// in the file.
void UpdateHead(FilmState& s, const MissionParams* params, const MissionResult* result)
{
    // The flush has to come first. The head may still be in the buffer, and the bytes waiting
    // there belong at the present end of the file, not at the position the seeks below leave.
    Flush(s);
    uint8_t raw[kGameSetupSize];
    GameSetup setup;
    // The head is read back from the file, so fields that neither record supplies keep what was
    // written before.
    if (FileSeek(s.handle, static_cast<int32_t>(kFilmSignatureSize), kSeekStart) < 0 ||
        FileRead(s.handle, raw, static_cast<int32_t>(kGameSetupSize)) != static_cast<int32_t>(kGameSetupSize) ||
        !ReadGameSetup(raw, sizeof raw, setup)) {
        s.writeFailed = true;
        return;
    }
    if (result) {
        setup.steps = result->steps;
        setup.kills = result->kills;
        setup.score = result->score;
        setup.seed = static_cast<int32_t>(result->seed);
    }
    if (params) {
        setup.missionId = params->missionId;
        setup.difficulty = params->difficulty;
        // The params' flag is the respawn word too; bonus objects that the
        // mission made without it are kept as 2, which respawns nothing.
        setup.bonus = params->bonusFlag != 0 ? params->bonusFlag : (BonusFlag() != 0 ? 2 : 0);
        std::copy(std::begin(params->shipChoice), std::end(params->shipChoice), setup.startSpots.begin());
    }
    const std::array<uint8_t, kGameSetupSize> head = WriteGameSetup(setup);
    std::vector<uint8_t> names(kFilmNameSize * static_cast<size_t>(s.players), 0);
    const SessionPlayers& table = GetSessionPlayers();
    for (int p = 0; p < s.players; ++p) std::memcpy(&names[kFilmNameSize * static_cast<size_t>(p)], table.names[p], kFilmNameSize);
    // Reading moved the position, so it is set back to byte 16. The 192 bytes of head and 40 per
    // player then cover exactly the room made when the film was opened, and the frame records
    // behind them stay untouched.
    if (FileSeek(s.handle, static_cast<int32_t>(kFilmSignatureSize), kSeekStart) < 0) {
        s.writeFailed = true;
        return;
    }
    WriteOut(s, head.data(), head.size());
    WriteOut(s, names.data(), names.size());
}

void PutU32(uint8_t* p, uint32_t v)
{
    // Low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01. GetU32
    // reads the same order back.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The chunks of one packet: known codes that fit, each naming a player
// below the count; 0xFF fillers between them.
bool FilmChunksValid(const uint8_t* chunks, size_t length, int players)
{
    size_t i = 0;
    while (i < length) {
        const uint8_t code = chunks[i];
        if (code == kChunkFilmFiller) {
            ++i;
            continue;
        }
        // A size of 0 stands for an unknown code. Since i is below length here, length - i cannot
        // wrap; with 3 bytes left, a chunk of 4 is refused.
        const int size = FrameChunkSize(code);
        if (size == 0 || length - i < static_cast<size_t>(size)) return false;
        if (chunks[i + 1] >= players) return false;
        i += static_cast<size_t>(size);
    }
    return true;
}

std::string FieldName(const std::array<char, 16>& field, bool* ended)
{
    // A field with no zero in its 16 bytes yields all 16 characters and *ended false, which
    // FilmPath treats as no name.
    size_t n = 0;
    while (n < field.size() && field[n]) ++n;
    *ended = n < field.size();
    return std::string(field.data(), n);
}

} // namespace

std::string FilmPath(const std::array<char, 16>& fileName)
{
    bool ended = false;
    const std::string name = FieldName(fileName, &ended);
    if (!ended) return {};
    // This comparison has to precede the plain name test, which would refuse the last mission's
    // path for its leading dot and separators. The constant is returned, so another letter case
    // still gives the same path.
    if (SameNoCase(name, kLastMissionFilm)) return kLastMissionFilm;
    if (!PlainFilmName(name)) return {};
    return std::string(kFilmDirectory) + name;
}

// --- Recording ---------------------------------------------------------

int OpenFilmRecord(const GameSetup& setup, int32_t capacity)
{
    FilmState& s = State();
    const std::string path = FilmPath(setup.fileName);
    // These checks run before a running recording is closed, so a setup refused here leaves that
    // recording going.
    if (path.empty() || setup.playerCount < 1 || setup.playerCount > kMaxFilmPlayers) return 0;
    // An earlier film is finished first, so its handle is not lost and the same file is not
    // created again while still open. If the open below fails, that earlier film is closed all the
    // same.
    if (s.recording) CloseFilm(nullptr, nullptr);
    const int handle = FileOpen(path.c_str(), kFileCreate);
    if (handle < 0) {
        std::fprintf(stderr, "cannot record the film \"%s\"\n", path.c_str());
        return 0;
    }
    s.handle = handle;
    s.path = path;
    s.players = setup.playerCount;
    s.capacity = static_cast<size_t>(std::max(capacity, kMinFilmBuffer));
    s.buffer.clear();
    s.buffer.reserve(s.capacity);
    s.writeFailed = false;
    // Put into the buffer directly, because Append ignores everything until the recording flag is
    // set at the end. Nothing reaches the file before the first flush.
    s.buffer.insert(s.buffer.end(), kFilmSignature, kFilmSignature + kFilmSignatureSize);
    const std::array<uint8_t, kGameSetupSize> head = WriteGameSetup(setup); // bytes 176 to 191 zero
    s.buffer.insert(s.buffer.end(), head.begin(), head.end());
    // The zeroed names fix where the frame records begin, so the player count must not change
    // during the recording.
    s.buffer.resize(s.buffer.size() + kFilmNameSize * static_cast<size_t>(s.players), 0);
    s.recording = true;
    return 1;
}

void FilmWriteFrame(uint32_t frame)
{
    uint8_t bytes[4];
    PutU32(bytes, frame);
    Append(State(), bytes, sizeof bytes);
}

void FilmWriteEnd()
{
    // The end byte stands where a packet's player number would. A film has at most 10 players, so
    // 0xFF cannot be mistaken for one.
    const uint8_t end = kFilmRecordEnd;
    Append(State(), &end, 1);
}

void FilmWritePacket(int player, int length, const uint8_t* chunks)
{
    FilmState& s = State();
    // The length is stored in one byte, so a packet outside 0 to 255 is left out whole rather than
    // written with a wrong length.
    if (!s.recording || length < 0 || length > 255) return;
    std::vector<uint8_t> bytes;
    bytes.reserve(2 + static_cast<size_t>(length));
    bytes.push_back(static_cast<uint8_t>(player));
    bytes.push_back(static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), chunks, chunks + length);
    Append(s, bytes.data(), bytes.size());
}

void FilmCheckpoint(const MissionParams* params, const MissionResult* result)
{
    FilmState& s = State();
    if (!s.recording) return;
    UpdateHead(s, params, result);
    // UpdateHead leaves the position just behind the names. Without this seek the next flush would
    // overwrite the first frame records.
    if (FileSeek(s.handle, 0, kSeekEnd) < 0) s.writeFailed = true;
}

void CloseFilm(const MissionParams* params, const MissionResult* result)
{
    // Serves recorder and player alike: only a recording has a head to update and a file to close,
    // while the resets below run in either case.
    FilmState& s = State();
    if (s.recording) {
        UpdateHead(s, params, result);
        FileClose(s.handle);
        if (s.writeFailed) std::fprintf(stderr, "the film \"%s\" could not be written whole\n", s.path.c_str());
        s.handle = -1;
    }
    s.recording = false;
    s.playing = false;
    s.buffer = {};
    s.film = {};
    s.readPos = 0;
    s.playPlayers = 0;
}

bool FilmRecording() { return State().recording; }
bool FilmPlaying() { return State().playing; }

// --- Playback ----------------------------------------------------------

namespace {

// The length of the film that playback reads (up to its end marker), 0 when
// the bytes are no film it can run.
size_t FilmLengthRead(std::span<const uint8_t> bytes)
{
    GameSetup setup;
    if (bytes.size() < kFilmHeadSize || !ReadGameSetup(bytes.data() + kFilmSignatureSize, kGameSetupSize, setup))
        return 0;
    const int players = setup.playerCount;
    if (players < 1 || players > kMaxFilmPlayers) return 0;
    if (setup.viewPlayer < 0 || setup.viewPlayer >= players) return 0;
    if (setup.difficulty < 0 || setup.difficulty > 3) return 0;
    size_t pos = kFilmHeadSize;
    // The size is compared by subtraction; pos is known to lie within the bytes, so the difference
    // cannot wrap.
    if (bytes.size() - pos < kFilmNameSize * static_cast<size_t>(players)) return 0;
    for (int p = 0; p < players; ++p, pos += kFilmNameSize) {
        const uint8_t* name = bytes.data() + pos;
        // Each name needs a zero within its 40 bytes, so that code reading it as text stops inside
        // the field.
        if (std::find(name, name + kFilmNameSize, 0) == name + kFilmNameSize) return 0;
    }
    // Two records without packets: frame 0 with its end byte, then frame 1 with its end byte, 5
    // bytes each.
    static constexpr uint8_t kMarkers[kFilmMarkersSize] = {0, 0, 0, 0, kFilmRecordEnd, 1, 0, 0, 0, kFilmRecordEnd};
    if (bytes.size() - pos < kFilmMarkersSize || !std::equal(kMarkers, kMarkers + kFilmMarkersSize, bytes.data() + pos))
        return 0;
    pos += kFilmMarkersSize;
    // Running out of bytes exactly between two records is accepted, so a film whose end marker was
    // not written still plays. Running out inside a record refuses the film.
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4) return 0;
        const uint32_t frame = GetU32(bytes.data() + pos);
        pos += 4;
        // One pass per packet. For example 05 00 00 00, 01 00, FF is frame 5 with one empty packet
        // of player 1; pos moves by 4, 2 and 1. The end byte is tested first, since 0xFF would
        // otherwise fail as a player number.
        for (;;) {
            if (pos >= bytes.size()) return 0;
            const uint8_t player = bytes[pos];
            if (player == kFilmRecordEnd) {
                ++pos;
                break;
            }
            if (player >= players || bytes.size() - pos < 2) return 0;
            const size_t length = bytes[pos + 1];
            pos += 2;
            if (bytes.size() - pos < length || !FilmChunksValid(bytes.data() + pos, length, players)) return 0;
            pos += length;
        }
        // The end marker is a record like the others and must have its own end byte, so the
        // returned length includes it.
        if (frame == kFilmEndFrame) break; // nothing after the end marker is read
    }
    return pos;
}

} // namespace

bool FilmBytesValid(std::span<const uint8_t> bytes) { return FilmLengthRead(bytes) != 0; }

int OpenFilmPlayback(GameSetup& setup, int32_t /*whole*/)
{
    // Setup, name table and state are written only after the film has passed its check, so a
    // failed open leaves a film already playing as it was.
    const std::string path = FilmPath(setup.fileName);
    if (path.empty()) return 0;
    const int handle = FileOpen(path.c_str(), kFileRead);
    if (handle < 0) return 0;
    const int32_t length = FileLength(handle);
    if (length < 0 || length > kMaxFilmBytes) {
        FileClose(handle);
        return 0;
    }
    std::vector<uint8_t> film(static_cast<size_t>(length));
    int32_t got = 0;
    // A read may return less than was asked for, so it is repeated until the length is reached; 0
    // or an error ends the loop and the film is refused.
    while (got < length) {
        const int32_t n = FileRead(handle, film.data() + got, length - got);
        if (n <= 0) break;
        got += n;
    }
    FileClose(handle);
    if (got != length) return 0;
    const size_t used = FilmLengthRead(film);
    if (used == 0) return 0;
    // With the unread tail cut off, the readers can take the end of the vector as the end of the
    // film.
    film.resize(used);

    FilmState& s = State();
    GameSetup head;
    // The result needs no test: FilmLengthRead has already read the same bytes successfully.
    ReadGameSetup(film.data() + kFilmSignatureSize, kGameSetupSize, head);
    head.fileName = setup.fileName; // the name it was opened under
    setup = head;
    s.playPlayers = head.playerCount;
    SessionPlayers& table = GetSessionPlayers();
    // The whole table is cleared, so no name of an earlier mission remains above the film's player
    // count.
    for (int p = 0; p < kMaxPlayers; ++p) std::memset(table.names[p], 0, kPlayerNameSize);
    for (int p = 0; p < s.playPlayers; ++p)
        std::memcpy(table.names[p], film.data() + kFilmHeadSize + kFilmNameSize * static_cast<size_t>(p), kFilmNameSize);
    s.film = std::move(film);
    // Reading starts at the frame-0 marker. FilmSkipMarkers steps over both markers; without it
    // they come out as two records with no packets.
    s.readPos = kFilmHeadSize + kFilmNameSize * static_cast<size_t>(s.playPlayers);
    s.playing = true;
    return 1;
}

void FilmSkipMarkers()
{
    FilmState& s = State();
    // Capped at the film's size, because the readers compute size - readPos unsigned and would
    // wrap if the position ran past the end.
    if (s.playing) s.readPos = std::min(s.readPos + kFilmMarkersSize, s.film.size());
}

bool FilmNextFrame(uint32_t& frame)
{
    FilmState& s = State();
    // This only looks ahead: the position stays until FilmReadRecord, so repeated calls give the
    // same frame. The end marker comes out as 0x7FFFFFFF, the largest value possible here.
    if (!s.playing || s.film.size() - s.readPos < 4) return false;
    frame = GetU32(s.film.data() + s.readPos) & kFilmFrameMask;
    return true;
}

std::vector<FilmPacket> FilmReadRecord()
{
    FilmState& s = State();
    std::vector<FilmPacket> packets;
    if (!s.playing || s.film.size() - s.readPos < 4) return packets;
    // The film was checked whole when it was opened: every record is complete.
    size_t pos = s.readPos + 4;
    while (pos < s.film.size() && s.film[pos] != kFilmRecordEnd) {
        FilmPacket p;
        p.player = s.film[pos];
        p.length = s.film[pos + 1];
        p.chunks = s.film.data() + pos + 2;
        packets.push_back(p);
        pos += 2 + static_cast<size_t>(p.length);
    }
    // The loop stops on the end byte, so one more step reaches the next record's frame number.
    s.readPos = std::min(pos + 1, s.film.size());
    return packets;
}

std::span<const uint8_t> FilmNames()
{
    FilmState& s = State();
    if (!s.playing) return {};
    return std::span<const uint8_t>(s.film.data() + kFilmHeadSize, kFilmNameSize * static_cast<size_t>(s.playPlayers));
}

// --- Film list ---------------------------------------------------------

FilmList& Films() { return State().list; }

void ListFilms()
{
    FilmList& list = Films();
    list.entries.clear();
    std::vector<std::string> names = game_io::ListFiles(kFilmDirectory, ".d");
    // Sorting by name first gives the title sort the same starting order, whatever order the
    // directory listing has.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
        });
    });
    for (const std::string& name : names) {
        // Fifteen bytes and the closing zero fill the 16-byte file name field.
        if (name.size() > 15 || !PlainFilmName(name)) continue;
        std::optional<std::vector<uint8_t>> head = game_io::ReadFile(std::string(kFilmDirectory) + name, kFilmHeadSize);
        GameSetup entry;
        if (!head || head->size() < kFilmHeadSize || !ReadGameSetup(head->data() + kFilmSignatureSize, kGameSetupSize, entry))
            continue;
        // The name inside the head may differ, for instance after the file was renamed, so the
        // listed name replaces it and the entry opens this file.
        SetFieldText(entry.fileName, name);
        list.entries.push_back(entry);
    }
    // The count is taken before the two extra entries are added. LoadLastMissionEntry writes to
    // entries[count], which exists only after the resize.
    list.count = static_cast<int32_t>(list.entries.size());
    list.entries.resize(list.entries.size() + 2);
    LoadLastMissionEntry();
    SortFilmList();
}

void LoadLastMissionEntry()
{
    FilmList& list = Films();
    // Makes the slot exist when this is called without a listing: with count 0 the list grows to 2
    // entries and the last mission's is entry 0.
    if (list.entries.size() < static_cast<size_t>(list.count) + 2) list.entries.resize(static_cast<size_t>(list.count) + 2);
    GameSetup entry;
    std::optional<std::vector<uint8_t>> head = game_io::ReadFile(kLastMissionFilm, kFilmHeadSize);
    if (head && head->size() >= kFilmHeadSize && ReadGameSetup(head->data() + kFilmSignatureSize, kGameSetupSize, entry)) {
        SetFieldText(entry.fileName, kLastMissionFilm);
    } else {
        // Starts from an empty record again, so nothing of a failed read is left in the entry.
        entry = GameSetup{};
        entry.playerCount = -1;
    }
    list.LastMission() = entry;
}

bool FilmTitleBefore(const GameSetup& a, const GameSetup& b)
{
    const std::string ta = FieldText(a.filmTitle);
    const std::string tb = FieldText(b.filmTitle);
    return std::lexicographical_compare(ta.begin(), ta.end(), tb.begin(), tb.end(), [](char x, char y) {
        // Compared unsigned, so bytes from 0x80 up sort after the ASCII letters; as signed
        // characters they would come before them.
        return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
    });
}

void SortFilmList()
{
    FilmList& list = Films();
    const int32_t count = std::min<int32_t>(list.count, static_cast<int32_t>(list.entries.size()));
    std::vector<GameSetup>& e = list.entries;
    // The gap halves until it is 1: ten films are sorted at gaps 5, 2 and 1. The last pass is a
    // plain insertion sort, which settles the order. With 0 or 1 films no pass runs.
    for (int32_t gap = count / 2; gap > 0; gap /= 2) {
        for (int32_t i = gap; i < count; ++i) {
            for (int32_t j = i - gap; j >= 0 && !FilmTitleBefore(e[static_cast<size_t>(j)], e[static_cast<size_t>(j + gap)]);
                 j -= gap) {
                std::swap(e[static_cast<size_t>(j)], e[static_cast<size_t>(j + gap)]);
            }
        }
    }
}

void FreeFilmList() { Films() = FilmList{}; }
