/*
 * Runs the data base room: a menu of entry names and, for the entry picked, a page of texts,
 * pictures and animations. RunDataBase reads the main resource once, then alternates between
 * building a menu and calling ShowPage until the menu is left without a choice. Resources are
 * parsed by a forward-only cursor into plain descriptions, from which the field objects build
 * their sprites; malformed data ends in Broken. Menu and pages draw on the hub's sprite system and
 * are paced by its tick counter, which ShowPage clears itself and the menu receives through its
 * header.
 */
#include "frontend/hub/data_base.h"

#include "engine/mem_res/file_resource.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/text_layout.h"
#include "game/text_table.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "vn_database";
constexpr int32_t kFieldPriority = 0x1000;
constexpr int32_t kMaxFields = 32;
constexpr int32_t kMaxTextLines = 32;
constexpr size_t kTextWork = 32 * 1024;
constexpr int32_t kEventCursorMoved = 7, kEventLeftButton = 8, kEventRightButton = 9;
constexpr int32_t kKeyEscape = 0x01, kKeyHelp = 0x3B;

// Never returns, so the readers below can call it in place of an error result.
[[noreturn]] void Broken(const char* resource)
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken data base %s!", resource);
    FatalError(text, kModule, __LINE__);
}

// Reads one signed byte: 0xFF comes back as -1 and 0xC8 as -56, so a count above 127 turns
// negative and fails the callers' range checks.
int8_t Byte(DBCursor& c)
{
    if (c.pos >= c.size) Broken(c.resource);
    return static_cast<int8_t>(c.data[c.pos++]);
}

int32_t Number(DBCursor& c)
{
    // If pos ever exceeded size, the unsigned difference would wrap to a huge value and pass the
    // first test; the second test catches that.
    if (c.size - c.pos < 4 || c.pos > c.size) Broken(c.resource);
    const uint8_t* p = c.data + c.pos;
    c.pos += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string String(DBCursor& c)
{
    // The search for the closing zero is bounded by the resource's end, so an unterminated string
    // ends in Broken. After reading "AB" from position 0 the cursor stands at 3, behind the zero.
    const void* end = c.pos < c.size ? std::memchr(c.data + c.pos, 0, c.size - c.pos) : nullptr;
    if (!end) Broken(c.resource);
    const auto* e = static_cast<const uint8_t*>(end);
    std::string s(reinterpret_cast<const char*>(c.data + c.pos), static_cast<size_t>(e - (c.data + c.pos)));
    c.pos = static_cast<size_t>(e - c.data) + 1;
    return s;
}

int32_t CheckedFont(int32_t index, int32_t fontCount, const char* resource)
{
    if (index < 0 || index >= fontCount) Broken(resource);
    return index;
}

// A resource read whole, with the name it was read under.
struct WholeResource {
    // The cursor points at the file's data and at name's characters, so the object must outlive
    // the parsing and must not be copied or moved. With no data the size is 0, and the first read
    // ends in Broken.
    explicit WholeResource(const std::string& n) : name(n)
    {
        file.Open(name.c_str(), FileResource::kMemoryMode);
        cursor = {file.data, file.data ? file.size : 0, 0, name.c_str()};
    }
    std::string name;
    FileResource file;
    DBCursor cursor;
};

// The format has to match the entry argument: string, integer, string when entry is given, two
// strings when it is null. The last one is the language suffix.
std::string ResourceName(const char* format, const char* base, int32_t* entry)
{
    char name[160];
    if (entry)
        std::snprintf(name, sizeof name, format, base, *entry, TextString(kTextLanguageSuffix));
    else
        std::snprintf(name, sizeof name, format, base, TextString(kTextLanguageSuffix));
    return name;
}

void Refresh(EOM_Data* hub) { hub->Draw(); }

void CursorToMouse(EOM_Data* hub)
{
    if (!hub->cursorSprite) return;
    const MouseCursor m = GetMouseCursor();
    hub->cursorSprite->SetPosition(m.x, m.y, 0);
}

void ShowPage(EOM_Data* hub, const std::string& name)
{
    WholeResource entry(name);
    const std::vector<DBFieldDesc> descs =
        ReadDataBaseEntry(entry.cursor.data, entry.cursor.size, name.c_str(), hub->fontCount);
    std::vector<std::unique_ptr<DBFieldBase>> fields;
    for (const DBFieldDesc& d : descs) {
        if (d.kind == 0)
            fields.push_back(std::make_unique<DBFieldText>(d, hub));
        else if (d.kind == 1)
            fields.push_back(std::make_unique<DBFieldHeader>(d, hub));
        else
            fields.push_back(std::make_unique<DBFieldFlic>(d, hub));
    }
    Refresh(hub);
    RunPaletteFade(4, 1, hub->tickCounter);
    for (bool done = false; !done;) {
        Refresh(hub);
        bool busy = false;
        if (HasKeyStroke()) {
            busy = true;
            const int32_t key = WaitKeyStroke();
            // Help returns to the page, any other press leaves it, and releases are ignored, so
            // letting go of the key that picked the entry does not close it.
            if (key == kKeyHelp)
                ShowHelpScreen();
            else if (!(key & kKeyReleaseBit))
                done = true;
        } else {
            FetchKeyStrokes();
        }
        if (!done && HasCommandEvent()) {
            busy = true;
            MouseState mouse{};
            const int32_t event = WaitCommandEvent(&mouse);
            if (event == kEventLeftButton || event == kEventRightButton) done = true;
        } else if (!done) {
            FetchCommandEvents();
        }
        // Taking the whole count at once gives one Step per pass however many ticks have gathered,
        // so slow drawing delays animations instead of making them jump.
        if (!done && hub->tickCounter && hub->tickCounter->exchange(0) != 0)
            for (auto& f : fields) f->Step();
        if (!busy && !done) IdleWait();
    }
    fields.clear();
    RunPaletteFade(4, 0, hub->tickCounter);
}

} // namespace

DataBaseMain ReadDataBaseMain(const uint8_t* data, size_t size, const char* resource, int32_t fontCount)
{
    DBCursor c{data, data ? size : 0, 0, resource};
    DataBaseMain m;
    const int32_t count = Byte(c);
    m.normalFont = CheckedFont(Byte(c), fontCount, resource);
    m.selectedFont = CheckedFont(Byte(c), fontCount, resource);
    // A string stands between the fonts and the names; it is read only to move the cursor past it.
    String(c);
    if (count < 1) Broken(resource);
    m.names.resize(static_cast<size_t>(count));
    for (auto& n : m.names) n = String(c);
    return m;
}

// Kind and position come first, then numbers that depend on the kind, then a string for all kinds,
// so the order of these reads is the data's layout. The string is the shown text for kind 0 and
// the name of the picture to load for kinds 1 and 2.
DBFieldDesc ReadDBField(DBCursor& c, int32_t fontCount)
{
    DBFieldDesc f;
    f.kind = Byte(c);
    f.x = Number(c);
    f.y = Number(c);
    switch (f.kind) {
    case 0:
        f.width = Number(c);
        f.height = Number(c);
        f.font = CheckedFont(Number(c), fontCount, c.resource);
        f.flags = Number(c);
        break;
    case 1: break;
    case 2: f.delay = Number(c); break;
    default: Broken(c.resource);
    }
    f.text = String(c);
    return f;
}

std::vector<DBFieldDesc> ReadDataBaseEntry(const uint8_t* data, size_t size, const char* resource,
                                           int32_t fontCount)
{
    DBCursor c{data, data ? size : 0, 0, resource};
    const int32_t count = Byte(c);
    if (count < 0 || count > kMaxFields) Broken(resource);
    std::vector<DBFieldDesc> fields;
    for (int32_t i = 0; i < count; ++i) fields.push_back(ReadDBField(c, fontCount));
    return fields;
}

int32_t DBFieldBase::FontCount(const EOM_Data* hub) { return hub->fontCount; }

// The derived destructors remove the sprite and clear sprite_ first, because their pattern is gone
// by the time this one runs; only a sprite still held is removed here.
DBFieldBase::~DBFieldBase()
{
    if (sprite_ && system_) system_->RemoveSprite(sprite_, 1);
}

void DBFieldBase::Place(CSprite* sprite, EOM_Data* hub)
{
    sprite_ = sprite;
    system_ = hub->sprites;
    if (system_) system_->AddSprite(kFieldPriority, sprite_);
}

DBFieldText::DBFieldText(const DBFieldDesc& f, EOM_Data* hub)
{
    TextBlock block;
    block.x = f.x;
    block.y = f.y;
    block.width = f.width; // the box's height: the layout stops at its lines
    block.font = f.font;
    const int32_t flags = f.flags;
    const std::string& text = f.text;
    Font* font = hub->GetFont(f.font);
    // The table is handed on with fontCount entries, so fontCount must not exceed kHubMaxFonts.
    std::array<Font*, kHubMaxFonts> fonts{};
    for (int32_t i = 0; i < hub->fontCount && i < kHubMaxFonts; ++i) fonts[static_cast<size_t>(i)] = hub->GetFont(i);
    std::vector<char> work(kTextWork);
    TextPool pool{work.data(), work.data() + work.size()};
    std::array<TextLine, kMaxTextLines> lines{};
    const int n = WrapText(lines, pool, block, text.c_str(),
                           std::span<Font* const>(fonts.data(), static_cast<size_t>(hub->fontCount)));
    std::string joined;
    for (int i = 0; i < n; ++i) {
        if (i) joined += '\n';
        // A line without text keeps its line break, so "A", none and "B" still take up three rows.
        joined += lines[static_cast<size_t>(i)].text ? lines[static_cast<size_t>(i)].text : "";
    }
    pattern.Init(font);
    pattern.SetText(joined.c_str());
    auto* s = new CSprite(&pattern, 0, 4);
    s->SetAlignment((flags & 1) ? 1 : 0, (flags & 2) ? 1 : 0);
    s->MoveTo(f.x, f.y, 0);
    Place(s, hub);
}

// The pattern is a member and dies after this body, so the sprite has to be off the layer first.
DBFieldText::~DBFieldText()
{
    if (sprite_ && system_) system_->RemoveSprite(sprite_, 1);
    sprite_ = nullptr;
}

DBFieldHeader::DBFieldHeader(const DBFieldDesc& f, EOM_Data* hub)
{
    pattern = new SprPattern_();
    pattern->Load(f.text.c_str());
    auto* s = new CSprite(pattern, 0, 4);
    s->SetAlignment(1, 1);
    s->MoveTo(f.x, f.y, 0);
    Place(s, hub);
}

DBFieldHeader::~DBFieldHeader()
{
    if (sprite_ && system_) system_->RemoveSprite(sprite_, 1);
    sprite_ = nullptr;
    delete pattern;
}

DBFieldFlic::DBFieldFlic(const DBFieldDesc& f, EOM_Data* hub)
{
    delay = f.delay;
    pattern = new SprPatternP();
    pattern->Load(f.text.c_str());
    auto* s = new CSprite(pattern, 0, 4);
    s->SetAlignment(1, 1);
    s->MoveTo(f.x, f.y, 0);
    Place(s, hub);
}

DBFieldFlic::~DBFieldFlic()
{
    if (sprite_ && system_) system_->RemoveSprite(sprite_, 1);
    sprite_ = nullptr;
    delete pattern;
}

// Changes the frame once every delay steps: with a delay of 3 the counter is set to 2, two calls
// count it down and the third changes the frame. A delay of 0 or 1 changes it on each call.
void DBFieldFlic::Step()
{
    if (counter > 0) {
        --counter;
        return;
    }
    pattern->SetFrame(-1, 1);
    counter = delay - 1;
}

void RunDataBase(const char* name, EOM_Data* hub)
{
    WholeResource main(ResourceName("%s_MainData.%s", name, nullptr));
    DataBaseMain data = ReadDataBaseMain(main.cursor.data, main.cursor.size, main.name.c_str(), hub->fontCount);
    std::vector<std::string>& names = data.names;
    const auto count = static_cast<int32_t>(names.size());
    std::vector<MenuFieldRec> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        MenuFieldRec& r = records[static_cast<size_t>(i)];
        r.kind = MFK_BUTTON;
        r.id = i + 1;
        r.hotKey = -1;
        r.x = 320;
        r.y = i == 0 ? 50 : 7;
        r.alignment = 1;
        r.placement = i == 0 ? 0x33 : 0x23;
        r.itemKind = MIK_SHADOW;
        r.marginX = 560;
        // The records point into names, so those strings must stay unchanged while menus are built
        // from them.
        r.text = names[static_cast<size_t>(i)].data();
        r.param = MA_COMMAND;
    }
    MenuHeader header;
    header.tag = 4;
    header.areaWidth = 640;
    header.areaHeight = 480;
    header.sprites = hub->sprites;
    header.sound = FrontendSound();
    header.priority = 0x8000;
    header.fonts[0] = hub->GetFont(data.normalFont);
    header.fonts[1] = hub->GetFont(data.selectedFont);
    header.tickFlag = hub->tickCounter;
    header.refreshPeriod = 4;

    for (;;) {
        int32_t result = 0;
        {
            Menu menu(count, records.data(), &header);
            Refresh(hub);
            RunPaletteFade(8, 1, hub->tickCounter);
            CursorToMouse(hub);
            FlushInput();
            int32_t tag = 0;
            for (;;) {
                if (menu.GetResult(&tag, &result)) break;
                Refresh(hub);
                bool busy = false;
                if (HasKeyStroke()) {
                    busy = true;
                    menu.HandleKey(WaitKeyStroke());
                } else {
                    FetchKeyStrokes();
                }
                if (HasCommandEvent()) {
                    busy = true;
                    MouseState mouse{};
                    const int32_t event = WaitCommandEvent(&mouse);
                    if (event == kEventCursorMoved) {
                        if (hub->cursorSprite) hub->cursorSprite->SetPosition(mouse.x, mouse.y, 0);
                    } else if (event == kEventLeftButton) {
                        menu.HandleClick(mouse.x, mouse.y);
                    } else if (event == kEventRightButton) {
                        menu.HandleKey(kKeyEscape);
                    }
                } else {
                    FetchCommandEvents();
                }
                menu.Tick();
                if (!busy) IdleWait();
            }
            menu.Close();
        }
        if (result <= 0 || result > count) {
            RunPaletteFade(8, 0, hub->tickCounter);
            CursorToMouse(hub);
            return;
        }
        // The header outlives each menu, so the next one opens on the entry just read: result 3
        // stores 2 here and shows the entry numbered 2.
        header.selection = result - 1;
        RunPaletteFade(4, 0, hub->tickCounter);
        if (hub->cursorSprite) hub->cursorSprite->Hide();
        const MouseCursor saved = GetMouseCursor();
        // Drops the input that picked the entry, which could otherwise close the page at once.
        FlushInput();
        int32_t entry = result - 1;
        ShowPage(hub, ResourceName("%s_Entry%i.%s", name, &entry));
        // Puts the pointer back where the entry was picked, since the mouse may have moved while
        // the page was up.
        SetMouseCursor(saved.x, saved.y);
        CursorToMouse(hub);
        if (hub->cursorSprite) hub->cursorSprite->Show();
    }
}
