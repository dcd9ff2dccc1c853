// The block routines every drawing into 8-bit pixel memory goes through.
// Each works on width x height pixels (both 1 or more; nothing is drawn
// otherwise), rows top to bottom, pitches in bytes from one row's start to the
// next. Routines marked "poll" reach PollPoint before every row.
#pragma once

#include <cstdint>

// poll: destination = source.
void BlitOpaque(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                int32_t height);
// poll: destination = source where the source is not 0.
void BlitTransparent(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                     int32_t height);
// destination = source where the source differs from key.
void BlitKeyed(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
               int32_t height, uint8_t key);
// destination = source where the destination equals key (drawing behind).
void BlitBehind(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                int32_t height, uint8_t key);
// destination = the fill byte; fill holds it in all four bytes.
void FillBlock(uint8_t* dst, int32_t dstPitch, int32_t width, int32_t height, uint32_t fill);
// poll: destination = Blend(colour, destination, level); nothing for colour 0.
void FillTranslucent(uint8_t* dst, int32_t dstPitch, int32_t width, int32_t height, uint8_t colour,
                     uint8_t level);
// poll: destination = Blend(source, destination, level) where the source is
// not 0. Level 0xFE is BlitTransparent, 0xFF BlitOpaque.
void BlitTranslucent(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                     int32_t height, uint8_t level);
// poll: the shadow form: destination = Blend(0xF0, destination, level) where
// the source is not 0.
void BlitTranslucentShadow(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                           int32_t height, uint8_t level);

// Blend(s, d, L) = Mix[Scale[255 - L][d]][Scale[L][s]] through the current
// colour tables; s when there are none.
uint8_t Blend(uint8_t s, uint8_t d, uint8_t level);

// The entry points some patterns draw their translucent and shadow forms
// through; PatchBlitStubs chooses what they do.
void TranslucentBlitStub(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                         int32_t height, uint8_t level);
void ShadowBlitStub(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                    int32_t height, uint8_t level);
// 0: both stubs draw nothing (also before the first call); 1: both are
// BlitTransparent (level ignored); any other: BlitTranslucent and
// BlitTranslucentShadow.
void PatchBlitStubs(int mode);

using LevelBlitFunction = void (*)(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                                   int32_t width, int32_t height, uint8_t level);
struct BlitStubState {
    LevelBlitFunction translucent;
    LevelBlitFunction shadow;
};
BlitStubState& GetBlitStubState();
// Back to "draw nothing" (tests).
void ResetBlitStubs();
