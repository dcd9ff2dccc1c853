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

[[noreturn]] void Broken(const char* resource)
{
    char text[160];
    std::snprintf(text, sizeof text, "Broken data base %s!", resource);
    FatalError(text, kModule, __LINE__);
}

int8_t Byte(DBCursor& c)
{
    if (c.pos >= c.size) Broken(c.resource);
    return static_cast<int8_t>(c.data[c.pos++]);
}

int32_t Number(DBCursor& c)
{
    if (c.size - c.pos < 4 || c.pos > c.size) Broken(c.resource);
    const uint8_t* p = c.data + c.pos;
    c.pos += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string String(DBCursor& c)
{
    const void* end = c.pos < c.size ? std::memchr(c.data + c.pos, 0, c.size - c.pos) : nullptr;
    if (!end) Broken(c.resource);
    const auto* e = static_cast<const uint8_t*>(end);
    std::string s(reinterpret_cast<const char*>(c.data + c.pos), static_cast<size_t>(e - (c.data + c.pos)));
    c.pos = static_cast<size_t>(e - c.data) + 1;
    return s;
}

Font* HubFont(EOM_Data* hub, int32_t index, const char* resource)
{
    if (index < 0 || index >= hub->fontCount) Broken(resource);
    return hub->GetFont(index);
}

// A resource read whole, with the name it was read under.
struct WholeResource {
    explicit WholeResource(const std::string& n) : name(n)
    {
        file.Open(name.c_str(), FileResource::kMemoryMode);
        cursor = {file.data, file.data ? file.size : 0, 0, name.c_str()};
    }
    std::string name;
    FileResource file;
    DBCursor cursor;
};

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
    DBCursor& c = entry.cursor;
    const int32_t count = Byte(c);
    if (count < 0 || count > kMaxFields) Broken(c.resource);
    std::vector<std::unique_ptr<DBFieldBase>> fields;
    for (int32_t i = 0; i < count; ++i) {
        if (c.pos >= c.size) Broken(c.resource);
        switch (c.data[c.pos]) {
        case 0: fields.push_back(std::make_unique<DBFieldText>(c, hub)); break;
        case 1: fields.push_back(std::make_unique<DBFieldHeader>(c, hub)); break;
        case 2: fields.push_back(std::make_unique<DBFieldFlic>(c, hub)); break;
        default: Broken(c.resource);
        }
    }
    Refresh(hub);
    RunPaletteFade(4, 1, hub->tickCounter);
    for (bool done = false; !done;) {
        Refresh(hub);
        bool busy = false;
        if (HasKeyStroke()) {
            busy = true;
            const int32_t key = WaitKeyStroke();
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
        if (!done && hub->tickCounter && hub->tickCounter->exchange(0) != 0)
            for (auto& f : fields) f->Step();
        if (!busy && !done) IdleWait();
    }
    fields.clear();
    RunPaletteFade(4, 0, hub->tickCounter);
}

} // namespace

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

DBFieldText::DBFieldText(DBCursor& c, EOM_Data* hub)
{
    Byte(c);
    TextBlock block;
    const int32_t x = Number(c);
    const int32_t y = Number(c);
    block.x = x;
    block.y = y;
    block.width = Number(c);
    Number(c); // the box's height: the layout stops at its lines
    block.font = Number(c);
    const int32_t flags = Number(c);
    const std::string text = String(c);
    Font* font = HubFont(hub, block.font, c.resource);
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
        joined += lines[static_cast<size_t>(i)].text ? lines[static_cast<size_t>(i)].text : "";
    }
    pattern.Init(font);
    pattern.SetText(joined.c_str());
    auto* s = new CSprite(&pattern, 0, 4);
    s->SetAlignment((flags & 1) ? 1 : 0, (flags & 2) ? 1 : 0);
    s->MoveTo(x, y, 0);
    Place(s, hub);
}

DBFieldText::~DBFieldText()
{
    if (sprite_ && system_) system_->RemoveSprite(sprite_, 1);
    sprite_ = nullptr;
}

DBFieldHeader::DBFieldHeader(DBCursor& c, EOM_Data* hub)
{
    Byte(c);
    const int32_t x = Number(c);
    const int32_t y = Number(c);
    const std::string name = String(c);
    pattern = new SprPattern_();
    pattern->Load(name.c_str());
    auto* s = new CSprite(pattern, 0, 4);
    s->SetAlignment(1, 1);
    s->MoveTo(x, y, 0);
    Place(s, hub);
}

DBFieldHeader::~DBFieldHeader()
{
    if (sprite_ && system_) system_->RemoveSprite(sprite_, 1);
    sprite_ = nullptr;
    delete pattern;
}

DBFieldFlic::DBFieldFlic(DBCursor& c, EOM_Data* hub)
{
    Byte(c);
    const int32_t x = Number(c);
    const int32_t y = Number(c);
    delay = Number(c);
    const std::string name = String(c);
    pattern = new SprPatternP();
    pattern->Load(name.c_str());
    auto* s = new CSprite(pattern, 0, 4);
    s->SetAlignment(1, 1);
    s->MoveTo(x, y, 0);
    Place(s, hub);
}

DBFieldFlic::~DBFieldFlic()
{
    if (sprite_ && system_) system_->RemoveSprite(sprite_, 1);
    sprite_ = nullptr;
    delete pattern;
}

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
    DBCursor& c = main.cursor;
    const int32_t count = Byte(c);
    const int32_t normalFont = Byte(c);
    const int32_t selectedFont = Byte(c);
    String(c);
    if (count < 1) Broken(c.resource);
    std::vector<std::string> names(static_cast<size_t>(count));
    for (auto& n : names) n = String(c);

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
    header.fonts[0] = HubFont(hub, normalFont, c.resource);
    header.fonts[1] = HubFont(hub, selectedFont, c.resource);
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
        header.selection = result - 1;
        RunPaletteFade(4, 0, hub->tickCounter);
        if (hub->cursorSprite) hub->cursorSprite->Hide();
        const MouseCursor saved = GetMouseCursor();
        FlushInput();
        int32_t entry = result - 1;
        ShowPage(hub, ResourceName("%s_Entry%i.%s", name, &entry));
        SetMouseCursor(saved.x, saved.y);
        CursorToMouse(hub);
        if (hub->cursorSprite) hub->cursorSprite->Show();
    }
}
