/*
 * Turns a FilmDesc into the bytes of a film by appending field after field to a vector. U32 and
 * Text write the fixed-size fields; FilmBytes puts the set-up record behind the signature and then
 * the variable parts. The chunk functions make the contents of a packet, which Concat joins.
 * Values are not checked, so broken films can be built too.
 */
#include "support/film_writer.h"

namespace fixture {
namespace {

void U32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first: 0x00010203 becomes 03 02 01 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Text(std::vector<uint8_t>& out, const std::string& text, size_t field)
{
    // Longer text is cut, and text that fills the field has no closing zero.
    for (size_t i = 0; i < field; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

} // namespace

std::vector<uint8_t> FilmSetupBytes(const FilmDesc& d)
{
    std::vector<uint8_t> out;
    U32(out, static_cast<uint32_t>(d.players));
    U32(out, static_cast<uint32_t>(d.localPlayer));
    U32(out, static_cast<uint32_t>(d.missionId));
    Text(out, d.pilotName, 48);
    Text(out, d.title, 32);
    Text(out, d.fileName, 16);
    for (int32_t v : {d.steps, d.kills, d.score, d.seed, d.difficulty, d.bonus}) U32(out, static_cast<uint32_t>(v));
    for (int32_t spot : d.startSpots) U32(out, static_cast<uint32_t>(spot));
    U32(out, static_cast<uint32_t>(d.viewPlayer));
    // The fields above take 176 bytes (12 + 96 + 24 + 40 + 4), so 16 zeros follow.
    out.resize(192, 0);
    return out;
}

std::vector<uint8_t> FilmBytes(const FilmDesc& d)
{
    const std::string signature = "Vorn Demo File  ";
    std::vector<uint8_t> out(signature.begin(), signature.end());
    const std::vector<uint8_t> setup = FilmSetupBytes(d);
    out.insert(out.end(), setup.begin(), setup.end());
    // The player count decides how many names are written: missing ones become 40 zeros, surplus
    // ones are left out.
    for (int32_t p = 0; p < d.players; ++p) Text(out, p < static_cast<int32_t>(d.names.size()) ? d.names[static_cast<size_t>(p)] : "", 40);
    if (d.markers) {
        U32(out, 0);
        out.push_back(0xFF);
        U32(out, 1);
        out.push_back(0xFF);
    }
    for (const FilmRecordDesc& r : d.records) {
        U32(out, r.frame);
        for (const FilmPacketDesc& p : r.packets) {
            out.push_back(p.player);
            // One byte holds the length, so it agrees with the chunks only up to 255 bytes.
            out.push_back(static_cast<uint8_t>(p.chunks.size()));
            out.insert(out.end(), p.chunks.begin(), p.chunks.end());
        }
        // 0xFF stands where the next packet's player would, and so ends the record.
        out.push_back(0xFF);
    }
    if (d.endMarker) {
        U32(out, 0xFFFFFFFF);
        out.push_back(0xFF);
    }
    return out;
}

std::vector<uint8_t> StateChunk(uint8_t player, uint32_t mask)
{
    std::vector<uint8_t> out{1, player};
    U32(out, mask);
    return out;
}

std::vector<uint8_t> CommandChunk(uint8_t player, uint32_t command)
{
    std::vector<uint8_t> out{2, player};
    U32(out, command);
    return out;
}

std::vector<uint8_t> PauseChunk(uint8_t player) { return {3, player}; }

std::vector<uint8_t> QuitChunk(uint8_t player, uint32_t value)
{
    std::vector<uint8_t> out{0xFE, player};
    U32(out, value);
    return out;
}

std::vector<uint8_t> Concat(std::vector<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace fixture
