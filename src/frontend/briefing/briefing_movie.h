// Briefing and war-update movies: inside the briefing room, a movie in a
// frame on the upper half of the screen and a text typed line by line below
// it with a blinking cursor; when both have ended, or after a skip, the
// player accepts or declines. Paced by the hub's clock, one unit each time
// the counter is seen above 0.
//
// Text (read whole, little-endian): block count, character period (clock
// units between typed characters), then per block x, y, width, a caller
// word, the hub font index and the pause before each of its lines, and the
// block's zero-ended text. A text that does not fit, lays out no line or
// names a font the hub lacks, or an end picture under 320 x 200 bytes, is
// the fatal error "Broken briefing data <name>!".
#pragma once

#include "engine/system/mouse.h"
#include "frontend/text_layout.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CompleteMovie;
class EOM_Data;
class MapPatternNT;
class Sprite;
class TextPattern;
class VSS_Pattern;
class VSS_System;

// One playing, from its start (the movie's first frame, the laid-out text,
// the fade in) to its end (everything it made taken out again).
class BriefingMovie {
public:
    BriefingMovie(int32_t mode, int32_t day, int32_t mission, EOM_Data* hub);
    ~BriefingMovie();
    // Plays until the decision: 1 accept, 0 decline.
    int32_t Run();

    // What a test watches.
    int32_t LinesStarted() const { return started_; }
    int32_t LineCount() const { return lineCount_; }
    const std::string& Typed() const { return typed_; }
    bool TextFinished() const { return textFinished_; }
    bool MovieFinished() const { return movieFinished_; }
    bool EndPictureShown() const { return endSprite_ != nullptr; }

private:
    void StartLine(bool whole);
    void Show(int32_t line, const std::string& text);
    void TypingStep();
    void Blink();
    void Skip();
    int32_t EndWait();
    void DrawScreen();

    EOM_Data* hub_;
    VSS_System* system_ = nullptr;
    std::atomic<int32_t>& tick_;
    std::string endPictureName_;
    std::unique_ptr<CompleteMovie> movie_;
    MapPatternNT* framePattern_ = nullptr;
    Sprite* frameSprite_ = nullptr;
    VSS_Pattern* decoration_ = nullptr;
    Sprite* decorationSprite_ = nullptr;
    VSS_Pattern* endPicture_ = nullptr;
    Sprite* endSprite_ = nullptr;

    std::vector<TextLine> lines_;
    std::vector<char> pool_;
    int32_t lineCount_ = 0;
    std::vector<TextPattern*> patterns_;
    std::vector<Sprite*> sprites_;
    int32_t period_ = 1;

    int32_t frameTimer_ = 0;
    bool movieFinished_ = false;
    int32_t started_ = 0;
    int32_t p_ = 0;
    int32_t periodCountdown_ = 0;
    std::string typed_;
    const char* next_ = nullptr;
    int32_t blink_ = 0;
    int32_t phase_ = 0;
    bool textFinished_ = false;
    MouseCursor mouse_{};
};


// mode 1: the briefing of mission (day, mission) of the briefing room's
// campaign; mode 0: the war update of day. 1 when the player accepts.
int32_t PlayBriefingMovie(int32_t mode, int32_t day, int32_t mission, EOM_Data* hub);
