// The credits roll: lines of text and pictures scrolled up over a black
// screen a pixel a step, centred, starting again once all has passed, until
// a key or a click. The final sequence runs it with the CD's credits music.
//
// Text "<name>.Txt.<language>" (read whole): entries of a code byte and a
// zero-ended string; 'C' names a sprite resource, 0 and 1 choose one of the
// two credits fonts for a line; an empty string ends the text. Another code
// on a line, or a text without its ending entry, is the fatal error
// "Broken credits <name>!".
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CSprite;
class Font;
class VSS_Pattern;
class VSS_System;

class CreditsItem {
public:
    CreditsItem(VSS_System* system, VSS_Pattern* pattern, int32_t position);
    virtual ~CreditsItem();
    CreditsItem(const CreditsItem&) = delete;
    CreditsItem& operator=(const CreditsItem&) = delete;

    // Puts the sprite at (320, position - top).
    void MoveTo(int32_t top);

    int32_t height = 0;
    int32_t position = 0;
    CSprite* sprite = nullptr;

protected:
    VSS_System* system_;
    VSS_Pattern* pattern_;
};

class CreditsTextItem : public CreditsItem {
public:
    CreditsTextItem(VSS_System* system, Font* font, const std::string& text, int32_t position);
};

class CreditsCelItem : public CreditsItem {
public:
    CreditsCelItem(VSS_System* system, const std::string& spriteName, int32_t position);
};

class CreditsRoll {
public:
    // fonts: the two credits fonts.
    CreditsRoll(const char* textName, Font* const* fonts, VSS_System* system, int32_t speed);
    ~CreditsRoll();
    CreditsRoll(const CreditsRoll&) = delete;
    CreditsRoll& operator=(const CreditsRoll&) = delete;

    // One step up; 1 once everything has passed.
    int32_t Step();
    // The next entry's item (none at the text's end).
    std::unique_ptr<CreditsItem> ReadItem();

    int32_t top = -479;
    int32_t bottom = 0;
    int32_t layoutPosition = 0;
    std::list<std::unique_ptr<CreditsItem>> items; // newest first
    int32_t done = 0;
    int32_t endOfText = 0;
    int32_t speed = 1;

private:
    [[noreturn]] void Broken() const;

    std::string name_;
    Font* const* fonts_;
    VSS_System* system_;
    std::vector<uint8_t> text_;
    size_t cursor_ = 0;
};

// Runs the roll "<name>" on the sprite system until input ends it; the
// credits fonts are fonts[5] and fonts[6]; the tick counter is advanced by a
// timer slot (the movie tick).
void RunCreditsRoll(const char* name, VSS_System* system, Font* const* fonts, std::atomic<int32_t>* tickCounter);
