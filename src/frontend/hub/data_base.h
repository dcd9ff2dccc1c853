// The data room's data-base viewer (`RunDataBase`): a menu of a data base's
// entries from "<name>_MainData.<lang>", and each entry's page of texts,
// pictures and animations from "<name>_Entry<i>.<lang>", on the hub's screen.
// The caller opens the archive holding the data bases around the call.
#pragma once

#include "engine/vss/text_pattern.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EOM_Data;
class CSprite;
class SprPattern_;
class SprPatternP;
class VSS_System;

// Where a field reads from: the entry's bytes and the resource's name for
// the fatal error of a broken entry.
struct DBCursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    const char* resource = "";
};

// The main data: the menu's two hub fonts and the entry names.
struct DataBaseMain {
    int32_t normalFont = 0;
    int32_t selectedFont = 0;
    std::vector<std::string> names;
};

// One field of an entry: kind 0 text (x, y, width, height, font, flags,
// text), 1 picture (x, y, sprite resource in text), 2 animation (x, y,
// delay, sprite resource in text).
struct DBFieldDesc {
    int32_t kind = 0;
    int32_t x = 0, y = 0, width = 0, height = 0, font = 0, flags = 0, delay = 0;
    std::string text;
};

// The readers of both resources, checked against the hub's font count: a
// count below 1 (main data) or outside 0 to 32 (entry), a font the hub lacks,
// an unknown kind or a number or string cut by the end is fatal
// "Broken data base <resource>!".
DataBaseMain ReadDataBaseMain(const uint8_t* data, size_t size, const char* resource, int32_t fontCount);
// Reads the field at the cursor and leaves the cursor behind it.
DBFieldDesc ReadDBField(DBCursor& cursor, int32_t fontCount);
std::vector<DBFieldDesc> ReadDataBaseEntry(const uint8_t* data, size_t size, const char* resource,
                                           int32_t fontCount);

class DBFieldBase {
public:
    virtual ~DBFieldBase();
    // One animation tick.
    virtual void Step() = 0;
    static int32_t FontCount(const EOM_Data* hub);

protected:
    // Shows the sprite, adds it at priority 0x1000.
    void Place(CSprite* sprite, EOM_Data* hub);
    CSprite* sprite_ = nullptr;
    VSS_System* system_ = nullptr;
};

class DBFieldText : public DBFieldBase {
public:
    // Each field takes the cursor at its kind byte and leaves it behind the
    // field's data.
    DBFieldText(DBCursor& cursor, EOM_Data* hub) : DBFieldText(ReadDBField(cursor, FontCount(hub)), hub) {}
    DBFieldText(const DBFieldDesc& field, EOM_Data* hub);
    ~DBFieldText() override;
    void Step() override {}
    TextPattern pattern;
};

class DBFieldHeader : public DBFieldBase {
public:
    DBFieldHeader(DBCursor& cursor, EOM_Data* hub) : DBFieldHeader(ReadDBField(cursor, FontCount(hub)), hub) {}
    DBFieldHeader(const DBFieldDesc& field, EOM_Data* hub);
    ~DBFieldHeader() override;
    void Step() override {}
    SprPattern_* pattern = nullptr;
};

class DBFieldFlic : public DBFieldBase {
public:
    DBFieldFlic(DBCursor& cursor, EOM_Data* hub) : DBFieldFlic(ReadDBField(cursor, FontCount(hub)), hub) {}
    DBFieldFlic(const DBFieldDesc& field, EOM_Data* hub);
    ~DBFieldFlic() override;
    // Advances one frame every `delay` steps (every step for 0 and 1), from
    // the first step on.
    void Step() override;
    SprPatternP* pattern = nullptr;
    int32_t delay = 0;
    int32_t counter = 0;
};

// Runs the menu and the pages until the menu is cancelled. A broken main
// data or entry is fatal: "Broken data base <resource>!".
void RunDataBase(const char* name, EOM_Data* hub);
