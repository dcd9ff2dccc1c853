/*
 * Builds the cockpit's displays as sprites in the view's screen layer and keeps them in step with
 * the HudStatus passed to Update. The constructor loads the resources, Arrange places the sprites
 * for the current view, and Tick counts animation steps, message times and the damage flash.
 * Update compares the new status with previous_ to find what to redraw or which sound to play, and
 * stores it at the end. The Request methods only note a wish for the next Update. Messages wait in
 * four slots until MessagePhase, run from Update, shows, places or expires them.
 */
#include "frontend/cockpit/status_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/mem_res/file_resource.h"
#include "engine/sound/sound_system.h"
#include "engine/system/timers.h"
#include "engine/vos/vos_system.h"
#include "engine/vss/cockpit_patterns.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/solid_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "engine/vss/surface_pattern.h"
#include "frontend/cockpit/small_map_markers.h"
#include "frontend/frontend_context.h"
#include "frontend/text_layout.h"
#include "engine/vss/game_patterns.h"
#include "game/kept_map_data.h"
#include "game/mission_map.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/satt_view.h"
#include "world/data/speech.h"

namespace {

// Both tables turn a weapon kind into an index into weapons_, which has ten icons, 0 to 9. A kind
// outside 0..10 gets icon 9, the one both sprites also start with.
constexpr int32_t kGunIcon[11] = {1, 2, 3, 2, 1, 0, 1, 1, 1, 1, 1};
constexpr int32_t kRocketIcon[11] = {5, 6, 3, 7, 8, 5, 5, 5, 5, 5, 5};
constexpr int32_t kFallbackIcon = 9;

int32_t GunIcon(int32_t kind) { return kind >= 0 && kind <= 10 ? kGunIcon[kind] : kFallbackIcon; }
int32_t RocketIcon(int32_t kind) { return kind >= 0 && kind <= 10 ? kRocketIcon[kind] : kFallbackIcon; }

const ScreenGeometry& Geo() { return GameGeometry(); }

std::string Suffix(bool high) { return high ? ".HR" : ""; }

Sprite* NewSprite(VSS_Pattern* p)
{
    return new Sprite(p, -1, 4);
}

CSprite* NewCSprite(VSS_Pattern* p, uint8_t h, uint8_t v)
{
    auto* s = new CSprite(p, -1, 4);
    s->SetAlignment(h, v);
    return s;
}

// Takes the pointer by reference to clear it as well, so a CSprite pointer has to be passed
// through a Sprite copy and cleared by the caller. Without a layer the pointer is still cleared.
void Drop(VSS_System* layer, Sprite*& s)
{
    if (s && layer) layer->RemoveSprite(s, 1);
    s = nullptr;
}

int32_t PatternHeight(VSS_Pattern* p)
{
    int32_t w = 0, h = 0;
    if (p) p->GetSize(&w, &h);
    return h;
}

int32_t PatternWidth(VSS_Pattern* p)
{
    int32_t w = 0, h = 0;
    if (p) p->GetSize(&w, &h);
    return w;
}

// At least two digits: 7 gives "07", 120 stays "120". Sixteen bytes hold any 32-bit value with its
// sign.
void Counter(char (&buf)[16], int32_t v) { std::snprintf(buf, sizeof buf, "%02i", v); }

uint32_t OptionFlags() { return CurrentPilot().options.optionFlags; }

// One row for each resolution, the second for the high one. OpenClockPage reads it by index: 0 to
// 3 are the map area's x, y, width and height, 4 to 6 the objectives' x, y and width, 8 and 10 the
// table's left and width, 12 and 13 the title, and from 14 on three heights for each of the
// table's three groups.
constexpr int32_t kPageLayout[2][23] = {
    {7, 7, 221, 226, 239, 31, 64, 100, 239, 147, 70, 120, 271, 15, 147, 157, 164, 176, 187, 194, 206, 217, 225},
    {12, 20, 433, 439, 462, 55, 160, 200, 477, 290, 140, 240, 536, 30, 290, 310, 323, 343, 363, 376, 396, 416, 429},
};
constexpr int32_t kPagePlatePriority = 0x80170;
constexpr int32_t kPageMapPriority = 0x80171;
constexpr int32_t kPageItemPriority = 0x80172;

// The text wrapped to width in the font, its lines joined by line feeds.
std::string Wrapped(const char* text, int32_t width, Font* font)
{
    // The lines point into the local pool, so they are joined into a string of its own before the
    // pool goes. There is room for 64 lines and 4096 characters.
    std::vector<TextLine> lines(64);
    std::vector<char> pool(4096);
    TextPool room{pool.data(), pool.data() + pool.size()};
    TextBlock block;
    block.width = width;
    Font* fonts[1] = {font};
    const int n = WrapText(lines, room, block, text ? text : "", fonts);
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += '\n';
        out += lines[static_cast<size_t>(i)].text ? lines[static_cast<size_t>(i)].text : "";
    }
    return out;
}

std::string PageTime(int32_t seconds)
{
    // Minutes and seconds within the hour: 3725 leaves 125 and gives "02:05". The remainder of a
    // negative count is negative, so an hour is added: -5 becomes 3595, "59:55".
    int32_t v = seconds % 3600;
    if (v < 0) v += 3600;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02i:%02i", v / 60, v % 60);
    return buf;
}

std::string PageNumber(int32_t v) { return std::to_string(v); }

} // namespace

StatusMessage::StatusMessage() = default;
StatusMessage::~StatusMessage() = default;

// Used when MessagePhase closes up the slots. The source gives up its sprites and owner, so that
// one slot alone refers to them. The target's own sprites are not removed here and must be gone
// already, because its patterns are replaced. An owner's link holds the address of linkFlag, which
// does not move along, so links have to be withdrawn before a slot is moved.
StatusMessage& StatusMessage::operator=(StatusMessage&& o) noexcept
{
    textPattern = std::move(o.textPattern);
    textSprite = o.textSprite;
    markerPattern = std::move(o.markerPattern);
    markerSprite = o.markerSprite;
    duration = o.duration;
    kindOrLineHeight = o.kindOrLineHeight;
    textId = o.textId;
    argument = o.argument;
    std::memcpy(text, o.text, sizeof text);
    linkFlag = o.linkFlag;
    owner = o.owner;
    o.textSprite = nullptr;
    o.markerSprite = nullptr;
    o.owner = nullptr;
    o.linkFlag = 0;
    return *this;
}

void CockpitStatusBar::LoadFont(Font& font, const std::string& name) { font.Load(name.c_str()); }

std::vector<uint8_t> CockpitStatusBar::LoadWhole(const std::string& name)
{
    FileResource file;
    file.Open(name.c_str(), FileResource::kMemoryMode);
    std::vector<uint8_t> bytes(file.data, file.data + file.size);
    file.Close(true);
    return bytes;
}

void CockpitStatusBar::Play(const char* name, int32_t volume)
{
    if (SoundSystem* sound = FrontendSound()) sound->PlaySample(name, nullptr, volume);
}

// The mission's view, the map data and the small-map layer must be set up beforehand, as they are
// read here. Each pattern is made before the sprite that shows it, and the patterns stay in
// members because the sprites only point to them.
CockpitStatusBar::CockpitStatusBar(int32_t missionId, KeptMapData* kept)
{
    high_ = CurrentPilot().options.resolution == 1;
    const std::string sfx = Suffix(high_);
    MissionWorld& mission = CurrentMission();
    layer_ = mission.view ? mission.view->screenLayer : nullptr;
    bonusOn_ = mission.bonusFlag != 0;
    const std::string language = GetTextString(kWorldTextLanguageSuffix);

    // 1-2: the map name and the layout.
    const std::string mapName = GetMissionMapName(missionId);
    layout_ = ReadStatusBarLayout(LoadWhole("SB_Data" + sfx), "SB_Data" + sfx);

    // 3: the frames.
    for (int i = 0; i < 3; ++i) {
        framePatterns_[i] = std::make_unique<SprPattern_>();
        framePatterns_[i]->Load(("SB_Borders" + sfx + "." + std::to_string(i)).c_str());
        sp_.frames[i] = NewSprite(framePatterns_[i].get());
        sp_.frames[i]->Show();
        layer_->AddSprite(kBarFramePriority, sp_.frames[i]);
    }
    // 4-5: weapon icons.
    for (int i = 0; i < 10; ++i) {
        weapons_[i] = std::make_unique<SprPatternPA>();
        weapons_[i]->Load(("SB_Weapons" + sfx + "." + std::to_string(i)).c_str());
        weapons_[i]->SetLevel(0xFF, 0);
    }
    sp_.gun = NewSprite(weapons_[9].get());
    sp_.rocket = NewSprite(weapons_[9].get());
    sp_.gun->Show();
    sp_.rocket->Show();
    layer_->AddSprite(kBarIconPriority, sp_.gun);
    layer_->AddSprite(kBarIconPriority, sp_.rocket);
    // With the countdown at 0, the first Tick steps both frames from -1 to 0.
    gunFrame_ = rocketFrame_ = -1;
    gunFrames_ = rocketFrames_ = weapons_[9]->FrameCount();
    animCountdown_ = 0;
    // 6: grenade aim.
    grenadeAim_ = std::make_unique<SprPattern_>();
    grenadeAim_->Load(("SB_GrenadesAim" + sfx).c_str());
    sp_.grenadeAim = NewCSprite(grenadeAim_.get(), 1, 1);
    layer_->AddSprite(kBarIconPriority, sp_.grenadeAim);
    // 7: fonts.
    LoadFont(font_, "SB_Font" + sfx);
    LoadFont(fontHL_, "SB_FontHL" + sfx);
    // 8: counters.
    for (int i = 0; i < 4; ++i) {
        counters_[i] = std::make_unique<BkgTextPattern>(layout_.counterWidth[i], layout_.counterHeight[i], 0xEF, &font_);
        sp_.counters[i] = NewSprite(counters_[i].get());
        sp_.counters[i]->SetPosition(layout_.counterX[i], layout_.counterY[i], 0);
        sp_.counters[i]->Show();
        layer_->AddSprite(kBarTextPriority, sp_.counters[i]);
    }
    // 9: life bar.
    life_ = std::make_unique<LifeBarPattern>();
    life_->SetSize(layout_.lifeWidth, layout_.lifeHeight);
    sp_.life = NewSprite(life_.get());
    sp_.life->Show();
    layer_->AddSprite(kBarIconPriority, sp_.life);
    // 10-11: the small-map markers; screens off.
    map_ = std::make_unique<VMap>(64, high_, SetupState().smallMapLayer.get(), MissionMap().scale.block.divisor);
    rightOn_ = leftOn_ = objectivesMode_ = 0;
    // For the requests -1 means none, 1 on and 2 off; Update sets them back to -1.
    rightRequest_ = leftRequest_ = modeRequest_ = -1;
    // 12: the small-map picture, kept from run to run.
    const std::string pictureName = mapName + ".SMapPicture" + sfx;
    // The picture is loaded when there is no kept data or it is not yet marked as kept. It then
    // goes into kept, or into ownPicture_ when there is none. The mark itself is not set here.
    if (!kept || !kept->kept) {
        std::vector<uint8_t> data = LoadWhole(pictureName);
        ReadSmallMapPicture(data, pictureName);
        if (kept) {
            kept->smallMapPicture = std::move(data);
        } else {
            ownPicture_ = std::move(data);
        }
    }
    const std::vector<uint8_t>& picture = kept ? kept->smallMapPicture : ownPicture_;
    const SizedPicture sized = ReadSmallMapPicture(picture, pictureName);
    // Points into the picture's bytes, so it is taken only after they have been moved to their
    // final place. That vector must stay unchanged for as long as the map window or the clock page
    // draws from it.
    smallMapPixels_ = picture.data() + sized.pixelOffset;
    smallMapWidth_ = sized.width;
    smallMapHeight_ = sized.height;
    // 13: map window.
    mapWindow_ = std::make_unique<StaticMapPattern>(layout_.mapWidth, layout_.mapHeight, smallMapWidth_,
                                                    smallMapHeight_, smallMapPixels_, high_ ? 1 : 0);
    sp_.mapWindow = NewSprite(mapWindow_.get());
    layer_->AddSprite(kBarIconPriority, sp_.mapWindow);
    // 14: the pointer.
    pointer_ = std::make_unique<CirclePattern>(("SMapPointer" + sfx).c_str(), 0xFF);
    pointer_->SetAngle(0);
    sp_.pointer = NewCSprite(pointer_.get(), 1, 1);
    layer_->AddSprite(kBarPointerPriority, sp_.pointer);
    // 15: objectives picture.
    objectivesPixels_.assign(static_cast<size_t>(layout_.mapWidth) * layout_.mapHeight, 1);
    objectivesPicture_ = std::make_unique<MapPatternNT>(layout_.mapWidth, layout_.mapHeight, nullptr);
    objectivesPicture_->pixels = objectivesPixels_.data();
    // 16: sector box.
    sector_ = std::make_unique<BkgTextPattern>(layout_.sectorWidth, layout_.sectorHeight, 0xEF, &fontHL_);
    sp_.sector = NewSprite(sector_.get());
    sp_.sector->SetPosition(layout_.sectorX, layout_.sectorY, 0);
    sp_.sector->Show();
    layer_->AddSprite(kBarTextPriority, sp_.sector);
    // 17: pause picture.
    pause_ = std::make_unique<SprPattern_>();
    pause_->Load(("SB_Pause" + sfx + "." + language).c_str());
    sp_.pause = NewSprite(pause_.get());
    layer_->AddSprite(kBarPausePriority, sp_.pause);
    // 18-19: message fonts, counters, flash.
    for (int i = 0; i < 4; ++i) LoadFont(messageFonts_[i], "SB_MsgFont" + std::to_string(i) + sfx);
    shown_ = queued_ = 0;
    speechSpacing_ = 200;
    flashLevel_ = flashCountdown_ = 0;
    // 20: target image.
    if (high_) {
        targetImage_ = std::make_unique<SprPatternDNT_2>();
    } else {
        targetImage_ = std::make_unique<SprPatternDNT>();
    }
    targetImage_->Load("SB.TargetImage0");
    sp_.targetImage = NewSprite(targetImage_.get());
    layer_->AddSprite(kBarTargetImagePriority, sp_.targetImage);
    targetAnimation_ = 0;
    // 21: target marker.
    targetMarker_ = std::make_unique<TargetPattern>(0xE3);
    sp_.targetMarker = NewCSprite(targetMarker_.get(), 1, 1);
    layer_->AddSprite(kBarMarkerPriority, sp_.targetMarker);
    // 22: target life bar.
    targetLife_ = std::make_unique<VLifeBarPattern>();
    targetLife_->style = high_ ? 1 : 0;
    targetLife_->SetSize(layout_.targetLifeWidth, layout_.targetLifeHeight);
    sp_.targetLife = NewSprite(targetLife_.get());
    layer_->AddSprite(kBarFramePriority, sp_.targetLife);
    // 23: clock.
    clock_ = std::make_unique<BkgTextPatternA>(layout_.clockWidth, layout_.clockHeight, 0xEF, &font_);
    clock_->level = 0xFF;
    sp_.clock = NewSprite(clock_.get());
    sp_.clock->SetPosition(layout_.clockX, layout_.clockY, 0);
    sp_.clock->Show();
    layer_->AddSprite(kBarTextPriority, sp_.clock);
    // 24: navigation arrow.
    nav_ = std::make_unique<SprPattern_>();
    nav_->Load(("SB_Nav" + sfx).c_str());
    sp_.nav = NewCSprite(nav_.get(), 1, 0);
    sp_.nav->MoveTo(0, 0, 0);
    sp_.nav->Show();
    layer_->AddSprite(kBarTextPriority, sp_.nav);
    // How far the navigation arrow may move to each side of the middle: 160 pixels on a screen 640
    // wide.
    navReach_ = Geo().screenWidth / 4;
    // 25: lights.
    light0Lit_ = 0;
    for (int i = 0; i < 3; ++i) {
        lights_[i] = std::make_unique<SprPattern_>();
        lights_[i]->Load(("SB_Light" + std::to_string(i) + sfx).c_str());
        sp_.lights[i] = NewSprite(lights_[i].get());
        sp_.lights[i]->SetPosition(layout_.lightX[i], layout_.lightY[i], 0);
        sp_.lights[i]->Show();
        layer_->AddSprite(kBarTextPriority, sp_.lights[i]);
    }
    // 26: pylon.
    pylon_ = std::make_unique<SprPattern_>();
    pylon_->Load(("SB_Pilon" + sfx).c_str());
    sp_.pylon = NewSprite(pylon_.get());
    sp_.pylon->Show();
    layer_->AddSprite(kBarPylonPriority, sp_.pylon);
    // 27: aiming line.
    aimingLine_ = std::make_unique<GunLinePattern>();
    // The size at a world scale of 1; Arrange works it out again for the view's scale.
    aimingLine_->width = 8;
    aimingLine_->height = 120;
    aimingLine_->colour = 0xFA;
    aimingLine_->renderFlag = 1;
    sp_.aimingLine = NewCSprite(aimingLine_.get(), 1, 0);
    // Parked out of view on the left until Update finds the aiming line switched on.
    sp_.aimingLine->MoveTo(-512, 0, 0);
    sp_.aimingLine->Show();
    layer_->AddSprite(kBarMarkerPriority, sp_.aimingLine);
    aimX_ = aimY_ = 0;
    // 28-30: clock page closed, its layout and corners.
    pageShown_ = 0;
    pageRequest_ = -1;
    std::copy(std::begin(kPageLayout[high_ ? 1 : 0]), std::end(kPageLayout[high_ ? 1 : 0]), pageLayout_);
    for (int i = 0; i < 5; ++i) {
        pageCorners_[i] = std::make_unique<SprPattern_>();
        pageCorners_[i]->Load(("SB_BordersN" + sfx + "." + std::to_string(i)).c_str());
    }
    // 31: bonus icons.
    const std::string bonusName = "SB_BonusIcons" + sfx;
    bonusResource_ = LoadWhole(bonusName);
    bonusIcons_ = ReadBonusIcons(bonusResource_, bonusName);
    // A strip of five icons side by side, empty at first. Icons 20 pixels wide make it 100 wide.
    // Update copies single icons in and out.
    bonusPixels_.assign(static_cast<size_t>(5) * bonusIcons_.iconWidth * bonusIcons_.iconHeight, 0);
    bonus_ = std::make_unique<MapPattern>(5 * bonusIcons_.iconWidth, bonusIcons_.iconHeight, nullptr);
    bonus_->pixels = bonusPixels_.data();
    sp_.bonus = NewCSprite(bonus_.get(), 2, 0);
    // The sprite exists without bonuses too, so Arrange can place it without a check; it is just
    // not shown.
    if (bonusOn_) sp_.bonus->Show();
    layer_->AddSprite(kBarBonusPriority, sp_.bonus);
    // 32: the previous status sets every display at the first update.
    previous_ = HudStatus{};
    previous_.objective = previous_.gunKind = previous_.rocketKind = previous_.life = previous_.rocketSlot = -1;
    for (int32_t& a : previous_.ammunition) a = -1;
    previous_.targetImage = previous_.clockSeconds = previous_.sector = -1;
    lowShield_ = -1;
}

// Takes things down in dependent order: sounds and owners' links first, then the sprites, with a
// pattern freed here only after its sprite has gone, and the two main fonts last. The layer and
// the small-map layer must still exist at this point.
CockpitStatusBar::~CockpitStatusBar()
{
    if (lowShield_ != -1) {
        if (SoundSystem* sound = FrontendSound()) sound->StopSound(lowShield_);
        lowShield_ = -1;
    }
    // Comes before the pointer is dropped, because closing the page moves sp_.pointer back to the
    // map window.
    if (pageShown_) CloseClockPage();
    for (auto& p : pageCorners_) p.reset();
    // Links may belong to messages not yet shown, so this runs over queued_, while only the first
    // shown_ messages have sprites. Each owner must forget the address of linkFlag before the
    // slots are destroyed.
    for (int i = 0; i < queued_; ++i) {
        StatusMessage& m = messages_[i];
        if (m.linkFlag == 1 && m.owner) m.owner->HandleMessage(OM_REMOVELINK_LOCAL, reinterpret_cast<intptr_t>(&m.linkFlag));
        m.linkFlag = 0;
    }
    for (int i = 0; i < shown_; ++i) DropMessageSprites(messages_[i]);
    for (Font& f : messageFonts_) f.Release();
    Drop(layer_, sp_.pause);
    pause_.reset();
    Drop(layer_, sp_.plate);
    plate_.reset();
    // Takes the remaining markers out of the small-map layer.
    map_.reset();
    Sprite* pointer = sp_.pointer;
    Drop(layer_, pointer);
    pointer_.reset();
    Drop(layer_, sp_.mapWindow);
    objectivesPicture_.reset();
    mapWindow_.reset();
    for (Sprite*& s : sp_.counters) Drop(layer_, s);
    Drop(layer_, sp_.sector);
    Drop(layer_, sp_.clock);
    Sprite* nav = sp_.nav;
    Drop(layer_, nav);
    for (Sprite*& s : sp_.lights) Drop(layer_, s);
    Drop(layer_, sp_.pylon);
    Drop(layer_, sp_.life);
    Drop(layer_, sp_.gun);
    Drop(layer_, sp_.rocket);
    Sprite* aim = sp_.grenadeAim;
    Drop(layer_, aim);
    for (Sprite*& s : sp_.frames) Drop(layer_, s);
    Drop(layer_, sp_.targetLife);
    Drop(layer_, sp_.targetImage);
    Sprite* marker = sp_.targetMarker;
    Drop(layer_, marker);
    Sprite* bonus = sp_.bonus;
    Drop(layer_, bonus);
    Sprite* line = sp_.aimingLine;
    Drop(layer_, line);
    // Also clears the CSprite members, which were dropped through copies and still hold their old
    // values.
    sp_ = Sprites{};
    font_.Release();
    fontHL_.Release();
}

// A frame that is off is moved out of view instead of hidden. On, frame 0 sits at the top right, 1
// at the bottom left and 2 at the bottom right: on a 640 x 480 view at the origin, a frame 2 of
// 200 x 100 goes to (440, 380).
void CockpitStatusBar::PlaceFrame(int i, bool on)
{
    Sprite* f = sp_.frames[i];
    if (!f) return;
    if (!on) {
        f->SetPosition(kOffView, kOffView, 0);
        return;
    }
    const ScreenGeometry& g = Geo();
    const int32_t w = PatternWidth(framePatterns_[i].get());
    const int32_t h = PatternHeight(framePatterns_[i].get());
    const int32_t ox = g.viewOriginX, oy = g.viewOriginY;
    switch (i) {
    case 0: f->SetPosition(ox + g.screenWidth - w, oy, 0); break;
    case 1: f->SetPosition(ox, oy + g.screenHeight - h, 0); break;
    default: f->SetPosition(ox + g.screenWidth - w, oy + g.screenHeight - h, 0); break;
    }
}

// Layout positions are relative to the view, so this has to run again whenever the view's origin,
// size or scale changes. It must also run once after construction, since several sprites, the life
// bar and weapon icons among them, have no position before.
void CockpitStatusBar::Arrange()
{
    const ScreenGeometry& g = Geo();
    const int32_t ox = g.viewOriginX, oy = g.viewOriginY;
    const int32_t sw = g.screenWidth, sh = g.screenHeight;
    const StatusBarLayout& l = layout_;
    if (Sprite* map = SetupState().smallMapSprite) map->SetPosition(ox + l.smallMapX, oy + l.smallMapY, 0);
    sp_.mapWindow->SetPosition(ox + l.mapX, oy + l.mapY, 0);
    sp_.pointer->MoveTo(ox + l.mapX + l.mapWidth / 2, oy + l.mapY + l.mapHeight / 2, 0);
    const int32_t pw = PatternWidth(pause_.get()), ph = PatternHeight(pause_.get());
    // Centred, then raised by 10: a picture of 200 x 60 on a 640 x 480 view goes to (220, 200). A
    // plate already on screen follows, as it lies exactly behind.
    const int32_t px = ox + (sw - pw) / 2, py = oy + (sh - ph) / 2 - 10;
    sp_.pause->SetPosition(px, py, 0);
    if (sp_.plate) sp_.plate->SetPosition(px, py, 0);
    sp_.gun->SetPosition(ox + l.gunX, oy + l.gunY, 0);
    sp_.rocket->SetPosition(ox + l.rocketX, oy + l.rocketY, 0);
    // Lines up the pylon's bottom with that of the rocket icon, taking icon 0's height for all: at
    // rocketY 400, with an icon 40 high and a pylon 12 high, it stands at 428.
    sp_.pylon->SetPosition(ox + l.rocketX,
                           oy + l.rocketY + PatternHeight(weapons_[0].get()) - PatternHeight(pylon_.get()), 0);
    sp_.grenadeAim->MoveTo(ox + l.grenadeAimX, oy + l.grenadeAimY, 0);
    for (auto& w : weapons_) w->SetLevel(0xFF, 1);
    for (int i = 0; i < 4; ++i) sp_.counters[i]->SetPosition(ox + l.counterX[i], oy + l.counterY[i], 0);
    sp_.sector->SetPosition(ox + l.sectorX, oy + l.sectorY, 0);
    sp_.clock->SetPosition(ox + l.clockX, oy + l.clockY, 0);
    clock_->level = 0xFF;
    clock_->RedrawSprites();
    for (int i = 0; i < 3; ++i) sp_.lights[i]->SetPosition(ox + l.lightX[i], oy + l.lightY[i], 0);
    sp_.life->SetPosition(ox + l.lifeX, oy + l.lifeY, 0);
    sp_.targetImage->SetPosition(ox + l.targetImageX, oy + l.targetImageY, 0);
    sp_.targetLife->SetPosition(ox + l.targetLifeX, oy + l.targetLifeY, 0);
    const int32_t scale = CurrentMission().view ? CurrentMission().view->worldScale : 0x10000;
    // The scale is 16.16 fixed point and the half added rounds to the nearest pixel. At half size,
    // 0x8000, the line becomes 4 x 60. A scale below 0x1000 rounds the width to 0, which is raised
    // to 2.
    int32_t w = static_cast<int32_t>((int64_t{8} * scale + 0x8000) >> 16);
    const int32_t h = static_cast<int32_t>((int64_t{120} * scale + 0x8000) >> 16);
    if (w == 0) w = 2;
    if (w != aimingLine_->width || h != aimingLine_->height) {
        aimingLine_->width = w;
        aimingLine_->height = h;
        aimingLine_->renderFlag = 1;
        aimingLine_->UpdateSprites();
    }
    // Only stored here; Update moves the line to this place when it is switched on.
    aimX_ = ox + sw / 2;
    aimY_ = 0;
    sp_.bonus->MoveTo(ox + sw - 1, oy, 0);
    // For shown messages kindOrLineHeight is the line height, so the lines stack downwards: with
    // heights of 12, 12 and 12 they lie at 0, 12 and 24. The base point must agree with the one in
    // MessagePhase.
    int32_t offset = 0;
    for (int i = 0; i < shown_; ++i) {
        if (messages_[i].textSprite) messages_[i].textSprite->MoveTo(ox + (high_ ? 320 : 160), oy + (high_ ? 400 : 185) + offset, 0);
        offset += messages_[i].kindOrLineHeight;
    }
    // The frames follow the screens' present state, so a frame that was out of view stays there.
    PlaceFrame(1, leftOn_ != 0);
    PlaceFrame(2, rightOn_ != 0);
    PlaceFrame(0, previous_.targetImage != -1);
}

// Screen 0 is the left one, any other value the right one. A later request before the next Update
// replaces the earlier one.
void CockpitStatusBar::RequestScreen(int32_t which, int32_t on)
{
    (which == 0 ? leftRequest_ : rightRequest_) = on ? 1 : 2;
}

void CockpitStatusBar::RequestMapMode(int32_t objectives) { modeRequest_ = objectives ? 1 : 2; }

void CockpitStatusBar::RequestClock(int32_t open) { pageRequest_ = open ? 1 : 2; }

// The palette system holds blocks of 256 colours one after another; block 3 starts at colour 768.
// Block 0 is the one a fading flash ends with.
void CockpitStatusBar::ShowBlock(int32_t block)
{
    if (PaletteSystem* palette = GetGamePalette()) palette->CopyRange(block * 256, 0, 255);
}

// Amounts outside 1..7 are ignored. Flashes add up but stop at 7: 5 and then 4 give 7, which also
// keeps the index into kFlashHold in range. Tick then counts the level down.
void CockpitStatusBar::AddDamageFlash(int32_t amount)
{
    if (amount < 1 || amount > 7) return;
    flashLevel_ = std::min(flashLevel_ + amount, 7);
    flashCountdown_ = kFlashHold[flashLevel_];
    ShowBlock(amount);
}

// Counts time only; the results are shown by Update, apart from the flash, whose palette block is
// changed here directly.
void CockpitStatusBar::Tick()
{
    if (animCountdown_ > 0) {
        --animCountdown_;
    } else {
        // Five calls count down and the sixth steps, so the icons change frame on every sixth
        // Tick. targetAnimation_ collects the steps until Update has used them.
        animCountdown_ = 5;
        if (++gunFrame_ >= gunFrames_) gunFrame_ = 0;
        if (++rocketFrame_ >= rocketFrames_) rocketFrame_ = 0;
        ++targetAnimation_;
    }
    // Messages still waiting to be shown lose time as well.
    for (int i = 0; i < queued_; ++i) --messages_[i].duration;
    // Holds each level for its count in kFlashHold, then goes one down and shows that level's
    // block: a level of 3 fades through 2 and 1 to 0, where it rests.
    if (flashLevel_ != 0) {
        if (flashCountdown_ > 0) {
            --flashCountdown_;
        } else {
            --flashLevel_;
            ShowBlock(flashLevel_);
            flashCountdown_ = kFlashHold[flashLevel_];
        }
    }
    // The number of ticks since the last spaced speech; MessagePhase asks for 200.
    ++speechSpacing_;
}

void CockpitStatusBar::SetClockText(int32_t seconds)
{
    const MapObjectives& o = MissionMap().objectives;
    if (o.clockHidden) {
        clock_->SetText("");
        return;
    }
    // The sum is taken in 64 bits so a large start cannot overflow, then kept within the hour: a
    // start of 3500 and 200 seconds give 3700, so 100, shown as "01:40". A negative remainder gets
    // an hour added.
    int32_t v = static_cast<int32_t>((int64_t{seconds} + o.clockStart) % 3600);
    if (v < 0) v += 3600;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02i:%02i", v / 60, v % 60);
    clock_->SetText(buf);
}

void CockpitStatusBar::ShowPause()
{
    sp_.pause->Show();
    // The plate is made for each pause and freed after it. A second call while it is up must stop
    // here, or the first plate's sprite would be left in the layer.
    if (sp_.plate) return;
    plate_ = std::make_unique<SolidPatternA>();
    plate_->width = PatternWidth(pause_.get());
    plate_->height = PatternHeight(pause_.get());
    plate_->colour = 0xEF;
    plate_->level = 0x40;
    sp_.plate = NewSprite(plate_.get());
    // Takes the pause picture's place, so Arrange must have set that before.
    sp_.plate->SetPosition(sp_.pause->x, sp_.pause->y, 0);
    sp_.plate->Show();
    layer_->AddSprite(kBarPlatePriority, sp_.plate);
}

void CockpitStatusBar::HidePause()
{
    sp_.pause->Hide();
    if (sp_.plate) {
        // The sprite goes before the pattern it draws.
        Drop(layer_, sp_.plate);
        plate_.reset();
    }
}

// Paints the objectives picture anew: the header at the top, the current objective's title at the
// bottom and its wrapped text centred in between. Room is given out in that order, so with a tall
// header the title and text may be left out. An objective number outside the list leaves title and
// text empty.
void CockpitStatusBar::ShowObjectives(const HudStatus& s)
{
    const MissionMapState& map = MissionMap();
    const int32_t W = layout_.mapWidth, H = layout_.mapHeight;
    const int32_t g = fontHL_.extraLineGap;
    const int32_t count = std::min(map.objectives.count, kMaxObjectives);
    const int32_t n = s.objective;
    const bool known = n >= 0 && n < count;
    std::fill(objectivesPixels_.begin(), objectivesPixels_.end(), uint8_t{0xEF});
    TextPattern text;
    text.Init(&fontHL_);
    // Draws the text's top-left w x h at (x, y) of the picture, transparently.
    auto put = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        // A text that would cross the picture's edge is left out whole, not cut, so the callers
        // limit width and height first.
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > W || y + h > H) return;
        text.Draw({0, 0, w, h}, objectivesPixels_.data() + static_cast<size_t>(y) * W + x, W);
    };
    int32_t y = 2 * g + 2;
    text.SetText(map.objectivesHeader ? map.objectivesHeader : "");
    int32_t w = std::min(text.width, W - 2), h = std::min(text.height, H - y);
    put((W - w) / 2, y, w, h);
    y += g + h;
    // The rows still free below the header. With H 100 and y 20 there are 80; a title 10 high
    // leaves 68, and a text 40 high then starts at 20 + 14 = 34.
    int32_t left = H - y;
    if (left > 0) {
        // Lit when the last objective becomes the current one. Nothing here puts it out again.
        if (count > 0 && n == count - 1) light0Lit_ = 1;
        text.SetFont(&font_);
        text.SetText(known && map.objectiveTitles[n] ? map.objectiveTitles[n] : "");
        w = std::min(text.width, W - 2);
        h = std::min(text.height, H - 1);
        put((W - w) / 2, H - h - 1, w, h);
        left -= h + 2;
        if (left > 0) {
            // Wrapped two pixels narrower than the picture, in the same font that draws it;
            // another font would break the lines at the wrong widths.
            const std::string wrapped = Wrapped(known ? map.objectiveTexts[n] : "", W - 2, &font_);
            text.SetText(wrapped.c_str());
            w = std::min(text.width, W - 2);
            h = std::min(text.height, left);
            put((W - 2 - w) / 2, y + (left - h) / 2, w, h);
        }
    }
    objectivesPicture_->RedrawSprites();
}

// Points from the player's sector to the objective's map cell, relative to the heading. The arrow
// slides along the top of the view and its frame tells whether the goal lies ahead or to one side.
void CockpitStatusBar::UpdateNavArrow(const HudStatus& s)
{
    const MissionMapState& map = MissionMap();
    const int32_t n = s.objective;
    const uint32_t cell = n >= 0 && n < map.objectives.count && n < kMaxObjectives ? map.objectives.objectives[n].mapCell : 0;
    const int32_t c = s.sector & 0xFF, r = (s.sector >> 8) & 0xFF;
    // The cell holds its column in the low byte and its row in the next, both counted from 1,
    // while the sector counts from 0: cell 0x0305 is column 4, row 2.
    const int32_t tc = static_cast<int32_t>(cell & 0xFF) - 1, tr = static_cast<int32_t>((cell >> 8) & 0xFF) - 1;
    // Frame 3 in the middle means that the player is already in the goal's cell.
    int32_t frame = 3, offset = 0;
    if (c != tc || r != tr) {
        // A full turn is 256. Up to 0x30 either way counts as ahead, frame 1, with an offset in
        // proportion: an angle of 0x20 gives -32 and 0xF0 gives 16. Beyond that the arrow stays at
        // -48 or 48 with frame 0 or 2.
        const int32_t a = WrapAngle256(DirectionAngle(10 * c, -10 * r, 10 * tc, -10 * tr) - s.heading);
        if (a > 0x30 && a <= 0x80) {
            frame = 0;
            offset = -48;
        } else if (a > 0x80 && a < 0xD0) {
            frame = 2;
            offset = 48;
        } else if (a <= 0x30) {
            frame = 1;
            offset = -a;
        } else {
            frame = 1;
            offset = 256 - a;
        }
    }
    nav_->SetFrame(frame, 1);
    const ScreenGeometry& g = Geo();
    // Pixels for each unit of offset in 16.16, so that 48 units reach navReach_. With a reach of
    // 160 an offset of -32 shifts by -107 and one of 48 by 160. The product is formed unsigned, as
    // a negative offset then simply wraps and comes out right after the cast.
    const uint32_t step = static_cast<uint32_t>((navReach_ << 16) / 48);
    const int32_t shift = static_cast<int32_t>(step * static_cast<uint32_t>(offset) + 0x8000u) >> 16;
    sp_.nav->MoveTo(g.viewOriginX + g.screenWidth / 2 + shift, g.viewOriginY + layout_.clockY + layout_.clockHeight + 1, 0);
}

void CockpitStatusBar::SetSectorText(const HudStatus& s)
{
    // The column is the low byte, written as a letter, and the row the next byte, written from 1:
    // 0x0203 gives "D03". Beyond 26 columns or rows there is no name and dashes are shown.
    const int32_t column = s.sector & 0xFF, row = (s.sector >> 8) & 0xFF;
    char buf[160];
    if (column < 26 && row < 26) {
        std::snprintf(buf, sizeof buf, "%s %c%02i", GetTextString(24), 'A' + column, row + 1);
    } else {
        std::snprintf(buf, sizeof buf, "%s ---", GetTextString(24));
    }
    sectorText_ = buf;
    sector_->SetText(buf);
}

// Brings the map window, the pointer and, while the clock page is open, the pointer's place on the
// full map to the player's position.
void CockpitStatusBar::UpdateSmallMap(int32_t x, int32_t y, int32_t heading)
{
    const MapScaleBlock& b = MissionMap().scale.block;
    const int32_t scale = b.scale != 0 ? b.scale : 1;
    // World positions are 16.16. They are rounded to whole pixels, taken from the map's origin and
    // divided by its scale: 400.5 becomes 401, and with origin 1 and scale 8 that is map pixel 50.
    const int32_t px = (((x + 0x8000) >> 16) - b.originX) / scale;
    const int32_t py = (((y + 0x8000) >> 16) - b.originY) / scale;
    mapWindow_->CenterOn(px, py);
    // Only redrawn when the sprite is showing the map; in objectives mode it has another pattern.
    if (sp_.mapWindow->pattern == mapWindow_.get()) sp_.mapWindow->InvalidateRect({0, 0, sp_.mapWindow->width, sp_.mapWindow->height});
    pointer_->SetAngle(WrapAngle256(heading));
    // In the map window the pointer stays at the centre and the map moves under it. On the page
    // the whole map lies still, so the pointer has to move.
    if (pageShown_) {
        const ScreenGeometry& g = Geo();
        sp_.pointer->MoveTo(g.viewOriginX + pageMapX_ + b.clockX + px, g.viewOriginY + pageMapY_ + b.clockY + py, 0);
    }
    if (MissionMap().smallMapPriority) MissionMap().smallMapPriority->Changed();
    if (VSS_System* layer = SetupState().smallMapLayer.get()) {
        layer->Unlock();
        layer->Lock();
    }
}

// Lays a plate over the whole view and puts the full map, the objectives, the table of results,
// the title and the corner pieces on it. The three page priorities rise in that order, so the
// plate covers what lies lower. A second call does nothing while the page is open.
void CockpitStatusBar::OpenClockPage(const HudStatus& s)
{
    if (pageShown_) return;
    const ScreenGeometry& g = Geo();
    const int32_t ox = g.viewOriginX, oy = g.viewOriginY, sw = g.screenWidth, sh = g.screenHeight;
    const int32_t* L = pageLayout_;
    // 1-2: the plate and the whole map picture.
    pagePlate_ = std::make_unique<SolidPattern>();
    pagePlate_->colour = 0xEFEFEFEFu;
    pagePlate_->width = sw;
    pagePlate_->height = sh;
    pagePlateSprite_ = NewSprite(pagePlate_.get());
    pagePlateSprite_->SetPosition(ox, oy, 0);
    pagePlateSprite_->Show();
    layer_->AddSprite(kPagePlatePriority, pagePlateSprite_);
    pageMap_ = std::make_unique<MapPatternNT>(smallMapWidth_, smallMapHeight_, nullptr);
    // The same bytes as the map window's, possibly shared with the kept data, so the pattern must
    // only read them.
    pageMap_->pixels = const_cast<uint8_t*>(smallMapPixels_);
    // Centres the map in its area: a picture 101 wide in the area of 221 starting at 7 lies at 7 +
    // 60 = 67. UpdateSmallMap needs both values for the pointer.
    pageMapX_ = L[0] + (L[2] - smallMapWidth_) / 2;
    pageMapY_ = L[1] + (L[3] - smallMapHeight_) / 2;
    pageMapSprite_ = NewSprite(pageMap_.get());
    pageMapSprite_->SetPosition(ox + pageMapX_, oy + pageMapY_, 0);
    pageMapSprite_->Show();
    layer_->AddSprite(kPageMapPriority, pageMapSprite_);
    auto item = [&](Font* font, const std::string& text, uint8_t h, int32_t x, int32_t y) {
        auto pattern = std::make_unique<TextPattern>();
        pattern->Init(font);
        pattern->SetText(text.c_str());
        CSprite* sprite = NewCSprite(pattern.get(), h, 0);
        sprite->MoveTo(x, y, 0);
        sprite->Show();
        layer_->AddSprite(kPageItemPriority, sprite);
        // The pattern is owned by pageTexts_ and its sprite listed in pageTextSprites_. The
        // pointer returned stays good when the vector grows, because only the unique_ptr moves.
        pageTexts_.push_back(std::move(pattern));
        pageTextSprites_.push_back(sprite);
        return pageTexts_.back().get();
    };
    // 3: the objectives, the current one highlighted.
    const MissionMapState& map = MissionMap();
    int32_t y = L[5];
    for (int32_t i = 0; i < std::min(map.objectives.count, kMaxObjectives); ++i) {
        // Chosen before wrapping, since the line breaks depend on the font. Each text then starts
        // where the one above ends.
        Font* font = i == s.objective ? &fontHL_ : &font_;
        TextPattern* t = item(font, Wrapped(map.objectiveTexts[i], L[6], font), 0, ox + L[4], oy + y);
        y += t->height;
    }
    // 5: the table: this mission against the records.
    const int32_t values[3] = {s.missionSeconds, s.kills, s.score};
    const int32_t records[3] = {s.bestTime, s.bestKills, s.bestScore};
    for (int j = 0; j < 3; ++j) {
        const int32_t y0 = L[14 + 3 * j], y1 = L[15 + 3 * j], y2 = L[16 + 3 * j];
        item(&font_, GetTextString(210 + j), 1, ox + L[8] + L[10] / 2, oy + y0);
        item(&font_, GetTextString(213 + 2 * j), 0, ox + L[8], oy + y1);
        item(&font_, GetTextString(214 + 2 * j), 0, ox + L[8], oy + y2);
        // Best times are kept in units of 1/108 second, so the mission's seconds are multiplied,
        // in 64 bits. 100 seconds equal a record of 10800, and for the time a tie counts as
        // better; kills and score must be higher. The better value is highlighted.
        const bool mineBetter = j == 0 ? int64_t{108} * values[0] <= records[0] : values[j] > records[j];
        const std::string mine = j == 0 ? PageTime(values[0]) : PageNumber(values[j]);
        const std::string best = j == 0 ? PageTime(records[0] / 108) : PageNumber(records[j]);
        // Kept so that RefreshClockPage can change the player's own values. It changes only the
        // text; the highlight stays as it was decided here.
        pageValues_[j] = item(mineBetter ? &fontHL_ : &font_, mine, 2, ox + L[8] + L[10] - 1, oy + y1);
        item(mineBetter ? &font_ : &fontHL_, best, 2, ox + L[8] + L[10] - 1, oy + y2);
    }
    // 4: the title (kept last among the texts).
    item(&font_, s.missionTitle ? s.missionTitle : "", 1, ox + L[12], oy + L[13]);
    // 6: the corners.
    const int32_t h0 = PatternHeight(pageCorners_[0].get());
    const struct {
        uint8_t h, v;
        int32_t x, y;
    } corners[5] = {{0, 0, ox, oy}, {2, 0, ox + sw - 1, oy + h0}, {2, 2, ox + sw - 1, oy + sh - 1},
                    {0, 2, ox, oy + sh - 1}, {0, 0, ox, oy + h0}};
    for (int i = 0; i < 5; ++i) {
        CSprite* c = NewCSprite(pageCorners_[i].get(), corners[i].h, corners[i].v);
        c->MoveTo(corners[i].x, corners[i].y, 0);
        c->Show();
        layer_->AddSprite(kPageItemPriority, c);
        pageCorners_Sprites_[i] = c;
    }
    pageShown_ = 1;
}

// Undoes OpenClockPage, each sprite before the pattern it shows. The corner patterns are kept for
// the next opening.
void CockpitStatusBar::CloseClockPage()
{
    if (!pageShown_) return;
    Drop(layer_, pagePlateSprite_);
    pagePlate_.reset();
    Drop(layer_, pageMapSprite_);
    pageMap_.reset();
    for (Sprite*& t : pageTextSprites_) Drop(layer_, t);
    pageTextSprites_.clear();
    pageTexts_.clear();
    // These point to patterns owned by pageTexts_, which has just been cleared.
    for (auto& v : pageValues_) v = nullptr;
    for (CSprite*& c : pageCorners_Sprites_) {
        Sprite* sprite = c;
        Drop(layer_, sprite);
        c = nullptr;
    }
    pageShown_ = 0;
    const ScreenGeometry& g = Geo();
    // Back to the middle of the map window, where it stays while the page is closed.
    sp_.pointer->MoveTo(g.viewOriginX + layout_.mapX + layout_.mapWidth / 2, g.viewOriginY + layout_.mapY + layout_.mapHeight / 2, 0);
}

void CockpitStatusBar::RefreshClockPage(const HudStatus& s)
{
    if (!pageShown_) return;
    const std::string texts[3] = {PageTime(s.missionSeconds), PageNumber(s.kills), PageNumber(s.score)};
    for (int j = 0; j < 3; ++j)
        if (pageValues_[j]) pageValues_[j]->SetText(texts[j].c_str());
}

// Adds a new marker at each call and returns its slot, or -1 when none is free. The caller must
// keep the slot to move or remove the marker.
int32_t CockpitStatusBar::UpdateMapMarker(int32_t kind, int32_t x, int32_t y) { return map_->AddMarker(kind, x, y); }

void CockpitStatusBar::RemoveMapMarker(int32_t index) { map_->RemoveMarker(index); }

void CockpitStatusBar::MoveMapMarker(int32_t index, int32_t x, int32_t y) { map_->MoveMarker(index, x, y); }

void CockpitStatusBar::Update(const HudStatus& s)
{
    // The status of the last call. It must stay unchanged until the end, as many steps below
    // compare against it.
    HudStatus& p = previous_;
    SoundSystem* sound = FrontendSound();
    // 1
    life_->SetValue(s.life);
    // 2-4: weapons and pylon.
    if (s.gunKind != p.gunKind) {
        SprPatternPA* icon = weapons_[GunIcon(s.gunKind)].get();
        sp_.gun->SetPattern(icon, 0);
        gunFrames_ = icon->FrameCount();
        gunFrame_ = 0;
        Play("SFX.CPT_CWeapon", -1);
    }
    if (s.rocketKind != p.rocketKind) {
        // The grenade aim belongs to rocket kind 2 alone, so it is switched only when the kind
        // changes to or from 2.
        if (p.rocketKind == 2) sp_.grenadeAim->Hide();
        if (s.rocketKind == 2) sp_.grenadeAim->Show();
        SprPatternPA* icon = weapons_[RocketIcon(s.rocketKind)].get();
        sp_.rocket->SetPattern(icon, 0);
        rocketFrames_ = icon->FrameCount();
        rocketFrame_ = 0;
        Play("SFX.CPT_CWeapon", -1);
    }
    if (s.rocketMode != p.rocketMode) {
        pylon_->SetFrame(s.rocketMode, 1);
        Play("SFX.CPT_CWeapon", -1);
    }
    // 5: the highlighted counter.
    char buf[16];
    // Gives the old counter the normal font again and the new one the highlighted font. The old
    // one is written with its old count; step 7 replaces it if that has changed as well.
    if (s.rocketSlot != p.rocketSlot) {
        if (p.rocketSlot >= 0 && p.rocketSlot <= 3) {
            Counter(buf, p.ammunition[p.rocketSlot]);
            counters_[p.rocketSlot]->SetFont(&font_, buf);
            counters_[p.rocketSlot]->SetText(buf);
        }
        if (s.rocketSlot >= 0 && s.rocketSlot <= 3) {
            Counter(buf, s.ammunition[s.rocketSlot]);
            counters_[s.rocketSlot]->SetFont(&fontHL_, buf);
            counters_[s.rocketSlot]->SetText(buf);
        }
    }
    // 6: the icons' frames.
    static_cast<SprPatternBase*>(sp_.gun->pattern)->SetFrame(gunFrame_, 1);
    static_cast<SprPatternBase*>(sp_.rocket->pattern)->SetFrame(rocketFrame_, 1);
    // 7: counters.
    for (int i = 0; i < 4; ++i) {
        if (s.ammunition[i] == p.ammunition[i]) continue;
        Counter(buf, s.ammunition[i]);
        counters_[i]->SetText(buf);
    }
    // 8: right screen.
    Sprite* smallMap = SetupState().smallMapSprite;
    if (rightRequest_ != -1) {
        // The sprite itself tells whether the screen is on. A request for the state it already has
        // changes nothing and makes no sound. rightOn_ is then read back from the sprite for
        // Arrange.
        const bool shown = smallMap && !smallMap->IsHidden();
        if (rightRequest_ == 1 && smallMap && !shown) {
            PlaceFrame(2, true);
            smallMap->Show();
            sp_.lights[1]->Show();
            sp_.lights[2]->Show();
            for (Sprite* c : sp_.counters) c->Show();
            Play("SFX.CPT_ScrOn", -1);
        } else if (rightRequest_ == 2 && shown) {
            PlaceFrame(2, false);
            smallMap->Hide();
            sp_.lights[1]->Hide();
            sp_.lights[2]->Hide();
            for (Sprite* c : sp_.counters) c->Hide();
            Play("SFX.CPT_ScrOff", -1);
        }
        rightOn_ = smallMap && !smallMap->IsHidden() ? 1 : 0;
        rightRequest_ = -1;
    }
    // 9: left screen.
    if (leftRequest_ != -1) {
        // The same for the left screen, with the map window's sprite as the measure.
        const bool shown = !sp_.mapWindow->IsHidden();
        if (leftRequest_ == 1 && !shown) {
            PlaceFrame(1, true);
            sp_.mapWindow->Show();
            sp_.pointer->Show();
            sp_.sector->Show();
            sp_.lights[0]->Show();
            Play("SFX.CPT_ScrOn", -1);
        } else if (leftRequest_ == 2 && shown) {
            PlaceFrame(1, false);
            sp_.mapWindow->Hide();
            sp_.pointer->Hide();
            sp_.sector->Hide();
            sp_.lights[0]->Hide();
            Play("SFX.CPT_ScrOff", -1);
        }
        leftOn_ = sp_.mapWindow->IsHidden() ? 0 : 1;
        leftRequest_ = -1;
    }
    // 10-11
    if (s.objective != p.objective) {
        ShowObjectives(s);
        Play("SFX.CPT_ObjComp", -1);
    }
    UpdateNavArrow(s);
    // 12: the left screen's content.
    if (modeRequest_ == 1 && !objectivesMode_) {
        objectivesMode_ = 1;
        sp_.mapWindow->SetPattern(objectivesPicture_.get(), 0);
        sp_.pointer->Hide();
    } else if (modeRequest_ == 2 && objectivesMode_) {
        objectivesMode_ = 0;
        sp_.mapWindow->SetPattern(mapWindow_.get(), 0);
        sp_.pointer->Show();
    }
    modeRequest_ = -1;
    // 13: clock page.
    if (pageRequest_ == 1 && !pageShown_) {
        OpenClockPage(s);
    } else if (pageRequest_ == 2 && pageShown_) {
        CloseClockPage();
    }
    pageRequest_ = -1;
    // 14: pause.
    if (s.paused != p.paused) {
        if (s.paused == 1 && sp_.pause->IsHidden()) {
            ShowPause();
        } else if (s.paused == 0 && !sp_.pause->IsHidden()) {
            HidePause();
        }
    }
    // 15
    MessagePhase();
    // 16-17: target.
    if (s.targetImage != p.targetImage) {
        if (s.targetImage == -1) {
            if (!sp_.targetImage->IsHidden()) {
                sp_.targetImage->Hide();
                sp_.targetLife->Hide();
                sp_.targetMarker->Hide();
            }
            PlaceFrame(0, false);
            Play("SFX.CPT_TgtLost", -1);
        } else {
            if (sp_.targetImage->IsHidden()) {
                sp_.targetImage->Show();
                sp_.targetLife->Show();
                sp_.targetMarker->Show();
            }
            PlaceFrame(0, true);
            // The new pattern is loaded and given to the sprite while the old one still exists;
            // the move into targetImage_ then frees the old one. The other way round, the sprite
            // would point to a freed pattern.
            std::unique_ptr<SprPatternBase> next;
            if (high_) {
                next = std::make_unique<SprPatternDNT_2>();
            } else {
                next = std::make_unique<SprPatternDNT>();
            }
            next->Load(("SB.TargetImage" + std::to_string(s.targetImage)).c_str());
            sp_.targetImage->SetPattern(next.get(), 0);
            targetImage_ = std::move(next);
            Play("SFX.CPT_TgtFnd", -1);
        }
    }
    if (s.targetImage != -1) {
        // One call, however many animation steps Tick has counted since the last Update.
        if (targetAnimation_) targetImage_->SetFrame(-1, 1);
        sp_.targetMarker->MoveTo(s.targetX, s.targetY, 0);
        if (s.targetWidth != targetMarker_->width || s.targetHeight != targetMarker_->height) {
            targetMarker_->SetSize(s.targetWidth, s.targetHeight);
        }
        targetLife_->SetValue(s.targetLife);
        // A locked target has its own colour and mode; the marker is redrawn only when one of them
        // changes.
        const uint32_t colour = s.targetLocked ? 0xEB : 0xE3;
        const int32_t mode = s.targetLocked ? 1 : 0;
        if (colour != targetMarker_->colour || mode != targetMarker_->mode) {
            targetMarker_->colour = colour;
            targetMarker_->mode = mode;
            targetMarker_->RedrawSprites();
        }
    }
    // Cleared without a target too, so old steps do not wait for the next one.
    targetAnimation_ = 0;
    // 18-19: clock and sector.
    if (s.clockSeconds != p.clockSeconds) {
        // The page is refreshed with the clock, so new kills or a new score show when the second
        // changes.
        if (pageShown_) RefreshClockPage(s);
        SetClockText(s.clockSeconds);
    }
    if (s.sector != p.sector) SetSectorText(s);
    // 20: lights; any non-zero member lights its light.
    if (s.light2 == 1 && p.light2 == 0) Play("SFX.CPT_LOF", 0x3000);
    // In the lights frame 0 is lit and frame 1 dark.
    lights_[1]->SetFrame(s.light1 ? 0 : 1, 1);
    lights_[2]->SetFrame(s.light2 ? 0 : 1, 1);
    lights_[0]->SetFrame(light0Lit_ ? 0 : 1, 1);
    // 21: aiming line.
    if (s.aimingLine != p.aimingLine) {
        // The pilot's option is read only when the status changes, so switching it takes effect at
        // the next change.
        if (s.aimingLine == 0 || (OptionFlags() & kPilotAimingLineOff)) {
            sp_.aimingLine->MoveTo(-512, 0, 0);
        } else {
            sp_.aimingLine->MoveTo(aimX_, aimY_, 0);
        }
    }
    // 22: low-shield warning.
    if (s.life != p.life) {
        // The warning loops while life is 1 to 15 and stops at 0 or from 16 on. lowShield_ holds
        // the playing sound, -1 for none, so a fall from 12 to 9 does not start a second one.
        if (s.life >= 1 && s.life <= 15) {
            if (lowShield_ == -1 && sound) {
                PlayParams loop;
                loop.loop = loop.loopStart = loop.loopLength = loop.panMode = -1;
                loop.volume = loop.frequency = loop.pan = loop.reserved = -1;
                lowShield_ = sound->PlaySample("SFX.CPT_LowShield", &loop, 0x3000);
            }
        } else if (lowShield_ != -1) {
            if (sound) sound->StopSound(lowShield_);
            lowShield_ = -1;
        }
    }
    // 23: bonus icons.
    if (bonusOn_) {
        const int32_t iw = bonusIcons_.iconWidth, ih = bonusIcons_.iconHeight;
        const size_t pitch = static_cast<size_t>(5) * iw;
        bool changed = false;
        for (int i = 0; i < 5; ++i) {
            if (s.bonusTimers[i] == p.bonusTimers[i]) continue;
            // Only an icon's coming or going matters: from 0 to 30 it is copied in and from 1 to 0
            // wiped, while 30 to 29 leaves the strip alone.
            if (s.bonusTimers[i] != 0 && p.bonusTimers[i] != 0) continue;
            for (int32_t row = 0; row < ih; ++row) {
                uint8_t* dst = bonusPixels_.data() + static_cast<size_t>(row) * pitch + static_cast<size_t>(i) * iw;
                if (s.bonusTimers[i] != 0) {
                    // In the resource the icons lie one below another, in the strip side by side.
                    // With icons 16 high, row 3 of icon 2 is source row 2 * 16 + 3 = 35.
                    const uint8_t* src = bonusResource_.data() + bonusIcons_.pixelOffset +
                                         (static_cast<size_t>(i) * ih + row) * static_cast<size_t>(iw);
                    std::memcpy(dst, src, static_cast<size_t>(iw));
                } else {
                    std::memset(dst, 0, static_cast<size_t>(iw));
                }
            }
            changed = true;
        }
        if (changed) bonus_->RedrawSprites();
    }
    // 24
    previous_ = s;
}

// ---- messages ----

void CockpitStatusBar::AddMessage(VOSObject* owner, const char* prefix, const char* text, int32_t duration,
                                  int32_t kind)
{
    // The kind picks one of the four message fonts, so it must lie in 0..3. kindOrLineHeight holds
    // it until the message is shown.
    if (kind < 0 || kind > 3) kind = 0;
    // With four messages waiting or on screen a further one is dropped.
    if (queued_ >= 4) return;
    StatusMessage& m = messages_[queued_];
    if (prefix) {
        std::snprintf(m.text, sizeof m.text, "%s %s", prefix, text ? text : "");
    } else {
        std::snprintf(m.text, sizeof m.text, "%s", text ? text : "");
    }
    m.duration = duration;
    m.kindOrLineHeight = kind;
    // Marks a message with its own text, for which MessagePhase looks up and plays no speech.
    m.textId = -1;
    m.argument = 0;
    m.owner = nullptr;
    m.linkFlag = 0;
    // The owner gets the address of the slot's flag. MessagePhase takes a flag other than 1 to
    // mean that the owner has gone and forgets the pointer.
    if (owner) {
        m.owner = owner;
        owner->HandleMessage(OM_ADDLINK_LOCAL, reinterpret_cast<intptr_t>(&m.linkFlag));
    }
    ++queued_;
}

void CockpitStatusBar::AddMessageId(VOSObject* owner, int32_t textId, int32_t duration, int32_t kind,
                                    int32_t argument)
{
    if (kind < 0 || kind > 3) kind = 0;
    if (queued_ >= 4 || textId == -1) return;
    StatusMessage& m = messages_[queued_];
    m.text[0] = '\0';
    m.textId = textId;
    // With 1 the speech is played without regard to the spacing. The text is looked up only when
    // the message is shown.
    m.argument = argument;
    m.kindOrLineHeight = kind;
    m.duration = duration;
    m.owner = nullptr;
    m.linkFlag = 0;
    if (owner) {
        m.owner = owner;
        owner->HandleMessage(OM_ADDLINK_LOCAL, reinterpret_cast<intptr_t>(&m.linkFlag));
    }
    ++queued_;
}

// Takes out both sprites before freeing their patterns. For a message without sprites nothing
// happens.
void CockpitStatusBar::DropMessageSprites(StatusMessage& m)
{
    Sprite* marker = m.markerSprite;
    Drop(layer_, marker);
    m.markerSprite = nullptr;
    m.markerPattern.reset();
    Sprite* text = m.textSprite;
    Drop(layer_, text);
    m.textSprite = nullptr;
    m.textPattern.reset();
}

void CockpitStatusBar::MessagePhase()
{
    // Stays off until the owners have been linked and asked again below. While the links are
    // withdrawn, nothing would tell a message that its owner had gone.
    DisablePollPoint();
    // 1: withdraw the links before slots move.
    for (int i = 0; i < queued_; ++i) {
        StatusMessage& m = messages_[i];
        // A slot about to move must have no link, since the owner holds the flag's address. A link
        // already cleared means the owner is gone, so its pointer is dropped and not called.
        if (m.linkFlag == 1) {
            if (m.owner) m.owner->HandleMessage(OM_REMOVELINK_LOCAL, reinterpret_cast<intptr_t>(&m.linkFlag));
            m.linkFlag = 0;
        } else {
            m.owner = nullptr;
        }
    }
    // 2: expire.
    for (int i = 0; i < queued_;) {
        // After a removal i stays, because the next message has moved into this slot: if the
        // second of three expires, the third becomes the second and is tested next.
        if (messages_[i].duration > 0) {
            ++i;
            continue;
        }
        if (i < shown_) DropMessageSprites(messages_[i]);
        for (int j = i; j + 1 < queued_; ++j) messages_[j] = std::move(messages_[j + 1]);
        messages_[queued_ - 1] = StatusMessage{};
        // Shown messages fill the first shown_ slots, so both counts fall for one of them and only
        // queued_ for a waiting one.
        if (i < shown_) --shown_;
        --queued_;
    }
    // 3-4: display the new ones.
    for (int i = shown_; i < queued_; ++i) {
        StatusMessage& m = messages_[i];
        if (m.textId != -1) {
            std::snprintf(m.text, sizeof m.text, "%s", GetSpeechEntry(m.textId));
            // With speech texts off a blank takes the text's place, so the message still has its
            // sprite and its line.
            if (OptionFlags() & kPilotSpeechTextsOff) std::snprintf(m.text, sizeof m.text, " ");
        }
        // The font must be picked before kindOrLineHeight is overwritten with the line height.
        // From here on the member no longer tells the kind.
        Font* font = &messageFonts_[m.kindOrLineHeight];
        m.textPattern = std::make_unique<TextPattern>();
        m.textPattern->Init(font);
        m.kindOrLineHeight = font->TextHeight("1");
        m.textPattern->SetText(m.text);
        m.textSprite = NewCSprite(m.textPattern.get(), 1, 0);
        m.textSprite->Show();
        layer_->AddSprite(kBarMessagePriority, m.textSprite);
    }
    shown_ = queued_;
    // 5: owner markers.
    MissionWorld& mission = CurrentMission();
    const int32_t scale = mission.view ? mission.view->worldScale : 0x10000;
    RotateScreen* rotate = mission.view ? mission.view->rotateScreen : nullptr;
    for (int i = 0; i < shown_; ++i) {
        StatusMessage& m = messages_[i];
        if (!m.owner) {
            // The owner has gone: its marker is removed, while the text stays until its time is
            // up.
            if (m.markerSprite) {
                Sprite* marker = m.markerSprite;
                Drop(layer_, marker);
                m.markerSprite = nullptr;
                m.markerPattern.reset();
            }
            continue;
        }
        // Links again at the slot's final address, after the removals above.
        m.owner->HandleMessage(OM_ADDLINK_LOCAL, reinterpret_cast<intptr_t>(&m.linkFlag));
        if (!m.markerSprite) {
            m.markerPattern = std::make_unique<TargetPattern>(0xE5);
            m.markerSprite = NewCSprite(m.markerPattern.get(), 1, 1);
            m.markerSprite->Show();
            layer_->AddSprite(kBarMarkerPriority, m.markerSprite);
        }
        int32_t target[3] = {};
        const bool placed = m.owner->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target)) != 0;
        int32_t size[2] = {};
        m.owner->HandleMessage(OM_GET_ORP_PAIR, reinterpret_cast<intptr_t>(size));
        auto side = [scale](int32_t v) {
            // Two less than the owner's size, scaled in 16.16 and rounded: 34 at half scale gives
            // 16. The unsigned product wraps instead of overflowing.
            const uint32_t product = static_cast<uint32_t>(v - 2) * static_cast<uint32_t>(scale) + 0x8000u;
            return static_cast<int32_t>(product) >> 16;
        };
        m.markerPattern->SetSize(side(size[0]), side(size[1]));
        // Without a position or a rotating screen the marker stays where it was.
        if (placed && rotate) {
            int32_t x = 0, y = 0;
            rotate->WorldToScreen(target[0], target[1], &x, &y);
            RotateScreen::RoundToPixels(&x, &y);
            m.markerSprite->MoveTo(x, y, 0);
        }
    }
    EnablePollPoint();
    // 7: speech and placement.
    const ScreenGeometry& g = Geo();
    const int32_t cx = g.viewOriginX + (high_ ? 320 : 160);
    const int32_t cy = g.viewOriginY + (high_ ? 400 : 185);
    int32_t offset = 0;
    for (int i = 0; i < shown_; ++i) {
        StatusMessage& m = messages_[i];
        if (m.textId != -1) {
            // Speech with argument 1 is played at once and leaves the spacing alone. Other speech
            // needs 200 ticks since the last such one; the constructor starts at 200, so the first
            // may speak at once. Of two new ones in the same pass only the first is heard.
            if ((m.argument == 1 || speechSpacing_ >= 200) && !(OptionFlags() & kPilotSpeechOff)) {
                if (m.argument != 1) speechSpacing_ = 0;
                if (SoundSystem* sound = FrontendSound()) sound->PlaySample(SpeechFileName(m.textId), nullptr, 0xC000);
            }
            // Cleared whether or not it was played, so a speech held back by the spacing is not
            // made up for later.
            m.textId = -1;
        }
        m.textSprite->MoveTo(cx, cy + offset, 0);
        offset += m.kindOrLineHeight;
    }
}
