// The data room's data-base viewer (`RunDataBase`): a menu of a data base's
// entries from "<name>_MainData.<lang>", and each entry's page of texts,
// pictures and animations from "<name>_Entry<i>.<lang>", on the hub's screen.
// The caller opens the archive holding the data bases around the call.
#pragma once

#include "engine/vss/text_pattern.h"

#include <cstddef>
#include <cstdint>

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

class DBFieldBase {
public:
    virtual ~DBFieldBase();
    // One animation tick.
    virtual void Step() = 0;

protected:
    // Shows the sprite, adds it at priority 0x1000.
    void Place(CSprite* sprite, EOM_Data* hub);
    CSprite* sprite_ = nullptr;
    VSS_System* system_ = nullptr;
};

class DBFieldText : public DBFieldBase {
public:
    // Reads x, y, width, height, font, flags and the text behind the kind byte.
    DBFieldText(DBCursor& cursor, EOM_Data* hub);
    ~DBFieldText() override;
    void Step() override {}
    TextPattern pattern;
};

class DBFieldHeader : public DBFieldBase {
public:
    DBFieldHeader(DBCursor& cursor, EOM_Data* hub);
    ~DBFieldHeader() override;
    void Step() override {}
    SprPattern_* pattern = nullptr;
};

class DBFieldFlic : public DBFieldBase {
public:
    DBFieldFlic(DBCursor& cursor, EOM_Data* hub);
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
