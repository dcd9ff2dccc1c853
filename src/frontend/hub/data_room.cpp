/*
 * Shows the room's four-button menu in a loop and opens whatever screen its command names. Each
 * turn builds a new menu over the same header and field records and closes it before the chosen
 * screen runs, so the two don't share the display. The top-gun table and the data bases lead back
 * to the menu, while cancelling or choosing a film ends the call.
 */
#include "frontend/hub/data_room.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/keyboard.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/data_base.h"
#include "frontend/hub/film_library.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/top_gun_view.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/menus/room_forms.h"
#include "game/data_location.h"
#include "game/text_table.h"

#include <array>

namespace {

// These serve both as button ids and as the commands that the switch in `DataRoomDoor` tests.
constexpr int32_t kCommandTopGun = 1, kCommandWeapons = 3, kCommandFieldOps = 4, kCommandFilms = 5;
constexpr int32_t kRoomFadedOut = 0x10000;

MenuFieldRec Button(int32_t id, int32_t hotKey, int32_t y, bool first, int text)
{
    MenuFieldRec r;
    r.kind = MFK_BUTTON;
    r.id = id;
    r.hotKey = hotKey;
    r.x = 320;
    r.y = y;
    r.alignment = 1;
    r.placement = first ? 0x33 : 0x23;
    r.itemKind = MIK_SHADOW;
    r.marginX = 440;
    r.param = MA_COMMAND;
    // The record holds only the pointer, so the string must outlive every menu built from these
    // fields.
    r.text = const_cast<char*>(TextString(text));
    return r;
}

} // namespace

int32_t DataRoomDoor(const char*, EOM_Data* hub, CSprite*)
{
    // The header lasts the whole call: the menu writes its selection back,
    // so it opens on the entry chosen last.
    MenuHeader header;
    header.tag = 4;
    header.areaWidth = 640;
    header.areaHeight = 480;
    header.sprites = hub->sprites;
    header.sound = FrontendSound();
    header.priority = 0x60000;
    header.fonts[0] = hub->GetFont(0);
    header.fonts[1] = hub->GetFont(1);
    header.tickFlag = hub->tickCounter;
    header.refreshPeriod = 4;
    header.leaveCallback = OnDataRoomLeave;
    header.notifyCallback = OnDataRoomNotify;
    std::array<MenuFieldRec, 4> fields = {Button(kCommandTopGun, 0x14, 90, true, 171),
                                          Button(kCommandFilms, 0x26, 5, false, 175),
                                          Button(kCommandWeapons, 0x11, 5, false, 173),
                                          Button(kCommandFieldOps, 0x32, 5, false, 174)};
    FrontendContext& fe = CurrentFrontend();
    RoomFadeInPending() = true;
    for (;;) {
        int32_t tag = 0;
        int32_t command = 0;
        {
            Menu menu(static_cast<int32_t>(fields.size()), fields.data(), &header);
            // With the mode set the menu is skipped and the film command preset. `RunFilmLibrary`
            // clears the mode, so going back from there shows the menu on the next turn.
            if (fe.hubEntryMode != 0) {
                RoomFadeInPending() = false;
                command = kCommandFilms;
            } else {
                RunRoomForm(&tag, &command, &menu, hub);
            }
            menu.Close();
        }
        // A negative command counts as cancelling.
        if (command < 0) command = 0;
        switch (command) {
        case 0:
            hub->Draw();
            FlushInput();
            return 0;
        case kCommandTopGun:
            ShowTopGunTable(hub);
            RoomFadeInPending() = true;
            break;
        case kCommandWeapons:
        case kCommandFieldOps: {
            // The data bases' archive is open only while one is shown.
            ResourceFileSystem* fs = GetResourceFileSystem();
            // Without a resource file system `db` stays -1, the data base still runs, and the
            // close below is skipped.
            const int32_t db = fs ? OpenArchive(*fs, ArchivePath(GameArchive::Db).c_str()) : -1;
            RunPaletteFade(8, 0, hub->tickCounter);
            RunDataBase(command == kCommandWeapons ? "WeaponDB" : "FieldopDB", hub);
            RoomFadeInPending() = true;
            if (fs) CloseArchive(*fs, db);
            break;
        }
        case kCommandFilms: {
            const int32_t r = RunFilmLibrary(hub);
            if (r == kFilmLibraryBack) break;
            hub->Draw();
            FlushInput();
            // Film 3, for example, is answered as 0x10103.
            return (0x100 + r) | kRoomFadedOut;
        }
        default: break;
        }
    }
}
