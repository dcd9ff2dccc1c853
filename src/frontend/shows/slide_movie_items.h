// The items that a slide-movie script's codes 1 to 10 make: each reads its
// parameters from the script, starts its effect and advances it once per
// movie frame through Step until it answers 0, when the interpreter deletes
// it. Deleting an item removes what it shows and stops its looping sound;
// palette changes and one-shot sounds stay.
#pragma once

#include "engine/sound/sound_system.h"
#include "frontend/shows/slide_movie.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSprite;
class MapPatternA;
class Sprite;
class SprPatternD;
class SprPattern_;
class TextPattern;
class TextPatternA;
class VSS_Pattern;

class SMovieItem {
public:
    virtual ~SMovieItem() = default;
    // One frame's work: 1 to stay alive, 0 when finished.
    virtual int32_t Step() { return 0; }
};

// The item of a script code 1 to 10, its parameters read.
std::unique_ptr<SMovieItem> MakeMovieItem(uint8_t code, MovieScript& script);

// Code 1: the palette at a level at once (255 is 256).
class SMoviePal : public SMovieItem {
public:
    explicit SMoviePal(MovieScript& script);
};

// Code 2: a sample played once.
class SMovieFXS : public SMovieItem {
public:
    explicit SMovieFXS(MovieScript& script);
};

// Code 3: a looping sample for a number of frames.
class SMovieFXL : public SMovieItem {
public:
    explicit SMovieFXL(MovieScript& script);
    ~SMovieFXL() override;
    int32_t Step() override;

    SoundHandle handle = -1;
    int32_t framesLeft = 0;
};

// The sprites and patterns an item shows, taken out of the movie sprite
// system (and freed after its next update) when the item goes.
class MovieItemSprites {
public:
    MovieItemSprites() = default;
    ~MovieItemSprites();
    MovieItemSprites(const MovieItemSprites&) = delete;
    MovieItemSprites& operator=(const MovieItemSprites&) = delete;

    // Shows the sprite (made hidden and placed) at the priority.
    void Add(Sprite* sprite, int32_t priority);
    void Own(VSS_Pattern* pattern);

private:
    std::vector<Sprite*> sprites_;
    std::vector<VSS_Pattern*> patterns_;
};

// Codes 4, 5 and 7: lines of text, each on its own pattern and sprite.
class SMovieTextBase : public SMovieItem {
protected:
    struct Lines {
        std::vector<std::string> texts;
        std::vector<int32_t> ys;
        Font* font = nullptr;
    };
    // Reads the font byte and the lines (up to the empty one) and places
    // them from y down.
    static Lines ReadLines(MovieScript& script, int32_t y);

    MovieItemSprites shown_;
};

// Code 4: text on a translucent box for a number of frames.
class SMovieText : public SMovieTextBase {
public:
    explicit SMovieText(MovieScript& script);
    int32_t Step() override;

    int32_t lineCount = 0;
    int32_t framesLeft = 0;
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    int32_t boxX = 0;
    int32_t boxY = 0;
    std::vector<CSprite*> lineSprites;
};

// Code 5: text that fades in, holds and fades out.
class SMovieTextA : public SMovieTextBase {
public:
    explicit SMovieTextA(MovieScript& script);
    int32_t Step() override;

    int32_t lineCount = 0;
    int32_t fadeIn = 0;
    int32_t hold = 0;
    int32_t fadeOut = 0;
    int32_t levelStep = 0;
    int32_t level = 0;
    std::vector<TextPatternA*> patterns;

private:
    void SetLevel(int32_t value);
};

// Code 6: a picture shown through its own band of 32 palette entries.
class SMovieCredits : public SMovieItem {
public:
    explicit SMovieCredits(MovieScript& script);
    int32_t Step() override;

    int32_t fadeIn = 0;
    int32_t hold = 0;
    int32_t fadeOut = 0;
    int32_t fadeInStep = 0;  // 16.16
    int32_t fadeOutStep = 0; // 16.16
    int32_t level = 0;       // 16.16
    int32_t firstEntry = 0;

private:
    void Apply(int32_t whole);
    MovieItemSprites shown_;
};

// Code 7: plain text for a number of frames.
class SMovieBText : public SMovieTextBase {
public:
    explicit SMovieBText(MovieScript& script);
    int32_t Step() override;

    int32_t lineCount = 0;
    int32_t framesLeft = 0;
};

// Codes 8 (opaque) and 10 (colour 0 transparent): an animated picture.
class SMovieBSpr : public SMovieItem {
public:
    SMovieBSpr(MovieScript& script, bool transparent);
    int32_t Step() override;

    SprPatternD* pattern = nullptr;
    int32_t frameDelay = 0;
    int32_t delayCounter = 0;
    int32_t framesLeft = 0;

private:
    MovieItemSprites shown_;
};

class SMovieBSprT : public SMovieBSpr {
public:
    explicit SMovieBSprT(MovieScript& script) : SMovieBSpr(script, true) {}
};

// Code 9: the palette faded in from black or out to black.
class SMovieBPal : public SMovieItem {
public:
    explicit SMovieBPal(MovieScript& script);
    int32_t Step() override;

    int32_t framesLeft = 0;
    int32_t levelStep = 0;
    int32_t level = 0;
};
