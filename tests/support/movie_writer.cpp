/*
 * Lays out movie resources and prepares the two payloads a frame carries. A test packs its
 * pictures with PackMoviePictures, makes sound with MakeMovieSound, puts both into the frames of a
 * MovieDesc and hands that to BuildMovie. The functions share no state, but the pitch given for
 * packing must be that of the unpacker's destination, since it decides where the skipped gaps
 * fall.
 */
#include "support/movie_writer.h"

#include "common/byte_io.h"
#include "support/rle_encoder.h"

#include <algorithm>

namespace vorn::test {

std::vector<uint8_t> BuildMovie(const MovieDesc& desc)
{
    // A stated size is written as it is, even when a frame is larger; only 0 asks for the maximum,
    // which stays 0 without frames.
    uint32_t record = desc.recordSize;
    if (record == 0) {
        for (const auto& f : desc.frames)
            record = std::max(record, static_cast<uint32_t>(f.picture.size() + f.sound.size()));
    }
    ByteWriter out;
    out.u32(desc.storedFrameCount ? desc.storedFrameCount : static_cast<uint32_t>(desc.frames.size()));
    out.u32(desc.width);
    out.u32(desc.height);
    out.u32(record);
    for (const auto& f : desc.frames) {
        out.u32(static_cast<uint32_t>(f.picture.size()));
        out.u32(static_cast<uint32_t>(f.sound.size()));
    }
    for (const auto& f : desc.frames) {
        out.bytes(f.picture.data(), f.picture.size());
        out.bytes(f.sound.data(), f.sound.size());
    }
    return out.take();
}

std::vector<std::vector<uint8_t>> PackMoviePictures(const std::vector<std::vector<uint8_t>>& pictures,
                                                    uint32_t width, uint32_t height, uint32_t pitch)
{
    std::vector<std::vector<uint8_t>> packed;
    // The destination as the unpacker sees it, and what counts as already
    // there: the gaps between rows always, the previous picture's pixels
    // after the first frame.
    const size_t length = height ? size_t{height - 1} * pitch + width : 0;
    const std::vector<uint8_t>* previous = nullptr;
    for (const auto& picture : pictures) {
        std::vector<uint8_t> wanted(length, 0), there(length, 0);
        // With width 3, height 2 and pitch 5 the length is 8: offsets 3 and 4 are the gap, and
        // offset 5 is picture byte 3. A picture shorter than width * height makes at() throw.
        for (size_t i = 0; i < length; ++i) {
            const size_t x = i % pitch, y = i / pitch;
            if (x >= width) continue; // a gap: equal, so skipped
            wanted[i] = picture.at(y * width + x);
            // An inverted byte can never equal the wanted one, so nothing of the first picture
            // counts as already there.
            there[i] = previous ? previous->at(y * width + x) : static_cast<uint8_t>(~wanted[i]);
        }
        RleEncodeOptions options;
        options.skipZeros = false;
        options.previous = there.data();
        packed.push_back(RleEncode(wanted, options));
        previous = &picture;
    }
    return packed;
}

std::vector<uint8_t> MakeMovieSound(uint32_t samples, int16_t level)
{
    ByteWriter out;
    // Samples 0 to 7 are at -level, 8 to 15 at level, and so on.
    for (uint32_t i = 0; i < samples; ++i) out.i16((i / 8) % 2 ? level : static_cast<int16_t>(-level));
    return out.take();
}

} // namespace vorn::test
