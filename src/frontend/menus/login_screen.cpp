/*
 * Runs the login screen, where the player picks, types or deletes a pilot name and sees that
 * pilot's campaign figures. RunLoginScreen sets up the hub picture with five text sprites and then
 * loops over EditPilotName, whose answer says whether to move through the roster, delete, log in
 * or leave. The edited name itself comes back as the text of the name pattern. Key waits go
 * through NextKey, which keeps the cursor or the blinking text moving by the hub's tick counter.
 * The shared state points to objects that exist while RunLoginScreen runs.
 */
#include "frontend/menus/login_screen.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "game/command_line.h"
#include "game/data_location.h"
#include "game/pilot_file.h"
#include "game/text_table.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kLoginVariant = 999;
constexpr int kTextEmptyNameField = 25;
constexpr int kTextGrade = 41;
constexpr size_t kNameMax = 31;
constexpr int32_t kNameWidthMax = 220;

// Scan codes of key presses. Releases arrive as values from kKeyReleaseBit up and are skipped by
// the loops below.
constexpr int32_t kKeyEsc = 0x01, kKeyBackspace = 0x0E, kKeyTab = 0x0F, kKeyEnter = 0x1C, kKeyCapsLock = 0x3A,
                  kKeyF1 = 0x3B, kKeyUp = 0x48, kKeyLeft = 0x4B, kKeyRight = 0x4D, kKeyDown = 0x50,
                  kKeyDelete = 0x53;

enum LoginText { kName, kGrade, kDay, kWon, kScore, kTextCount };
constexpr int32_t kTextY[kTextCount] = {66, 96, 160, 208, 254};
constexpr int32_t kTextX = 262;
constexpr int32_t kTextPriority = 0x10;

struct LoginScreenState {
    EOM_Data* hub = nullptr;
    TextPattern* texts[kTextCount] = {};
    CSprite* sprites[kTextCount] = {};
    SoundHandle lastSound = -1;
};

LoginScreenState& State() { return CurrentEngine().Get<LoginScreenState>(); }

void Play(const char* name)
{
    // The handle is kept so that RunLoginScreen can let the last sound finish before it stops the
    // rest.
    if (SoundSystem* s = FrontendSound()) State().lastSound = s->PlaySample(name, nullptr, -1);
}

void Draw()
{
    if (State().hub) State().hub->Draw();
}

Font* HubFont(int32_t i) { return State().hub ? State().hub->GetFont(i) : nullptr; }

// The next key stroke, waiting through the idle hook; blink runs on every
// pass with the hub's clock.
template <class Blink>
int32_t NextKey(Blink&& blink)
{
    for (;;) {
        // The callback runs before the queue is looked at, so callers can animate while they wait.
        // The second check below skips the idle wait when the fetch has just brought a key.
        blink();
        if (HasKeyStroke()) return WaitKeyStroke();
        FetchKeyStrokes();
        if (!HasKeyStroke()) IdleWait();
    }
}

// Shows the name's pilot: loads it (a changed outgoing pilot is saved, a new
// name gets its file), then its name and statistics.
void ShowPilot(const std::string& name)
{
    LoadPilotFile(name);
    LoginScreenState& s = State();
    // The name comes from the current pilot and not from the argument, so the screen shows who is
    // really loaded even when the load was refused.
    s.texts[kName]->SetText(PilotName(CurrentPilot()).c_str());
    ShowPilotStats();
    Draw();
}

int32_t Step(const std::vector<PilotRecord>& roster, int32_t i, int32_t step)
{
    const int32_t n = static_cast<int32_t>(roster.size());
    // With 5 records a step on from 4 goes to 0, and a step back from 0 goes to 4. One record with
    // an empty name is passed over. The roster must not be empty.
    auto wrap = [n](int32_t v) { return v < 0 ? n - 1 : (v >= n ? 0 : v); };
    i = wrap(i + step);
    if (roster[static_cast<size_t>(i)].name[0] == 0) i = wrap(i + step);
    return i;
}

} // namespace

int AfterCommandLineLogin() { return 1; }

const char* LoginText(int index)
{
    if (index < 0 || index >= kTextCount) return "";
    const TextPattern* t = State().texts[index];
    return t && t->Text() ? t->Text() : "";
}

void ShowPilotStats()
{
    LoginScreenState& s = State();
    // Without the login screen there are no text patterns and nothing to show; they are created
    // together, so testing one is enough.
    if (!s.texts[kGrade]) return;
    const PilotRecord& p = CurrentPilot();
    const CampaignProgress& c = p.campaigns[static_cast<size_t>(p.options.currentCampaign)];
    // The grade texts follow each other from 41, so grade 2 shows text 43.
    s.texts[kGrade]->SetText(TextString(kTextGrade + c.grade));
    s.texts[kDay]->SetText(std::to_string(c.currentDay).c_str());
    s.texts[kWon]->SetText(std::to_string(c.missionsWon).c_str());
    s.texts[kScore]->SetText(std::to_string(c.totalScore).c_str());
}

int ConfirmByEnter(TextPattern* pattern)
{
    // Strokes already queued must not answer the question.
    FlushInput();
    const std::string own = pattern->Text() ? pattern->Text() : "";
    std::atomic<int32_t>& ticks = CurrentFrontend().hubTickCounter;
    bool blank = false;
    int32_t key = 0;
    for (;;) {
        key = NextKey([&] {
            if (ticks.load() >= 5) {
                ticks.store(0);
                blank = !blank;
                pattern->SetText(blank ? "" : own.c_str());
                Draw();
            }
        });
        if (key < kKeyReleaseBit) break; // a release is no press
    }
    // The loop may end in the blank phase, so the text is put back before returning.
    pattern->SetText(own.c_str());
    Draw();
    FlushInput();
    return key == kKeyEnter ? 1 : 0;
}

int EditPilotName(TextPattern* pattern, uint32_t flags)
{
    FlushInput();
    pattern->SetFont(HubFont(1));
    // Kept to be put back on Esc and on moving to another pilot. The placeholder, text 25, counts
    // as an empty name.
    const std::string entry = pattern->Text() ? pattern->Text() : "";
    std::string text = entry == TextString(kTextEmptyNameField) ? std::string() : entry;
    char cursor = '_';
    bool alternate = true;
    bool typed = false;
    std::atomic<int32_t>& ticks = CurrentFrontend().hubTickCounter;
    // Every way out passes through here: it takes the cursor off the text and goes back to font 0.
    // The caller reads the name from the pattern, so it must be left without the cursor.
    auto leave = [&](const std::string& shown, int result) {
        pattern->SetText(shown.c_str());
        pattern->SetFont(HubFont(0));
        return result;
    };
    for (;;) {
        pattern->SetText((text + cursor).c_str());
        Draw();
        const int32_t key = NextKey([&] {
            if (ticks.load() >= 4) {
                ticks.store(0);
                cursor = cursor == '_' ? ' ' : '_';
                pattern->SetText((text + cursor).c_str());
                Draw();
            }
        });
        if (key >= kKeyReleaseBit) continue;
        switch (key) {
        case kKeyEsc: Play("SFX.Login_Esc"); return leave(entry, kLoginEsc);
        case kKeyBackspace:
            Play("SFX.Login_Alt");
            if (!text.empty()) text.pop_back();
            continue;
        case kKeyEnter: {
            if (text.empty()) continue;
            Play("SFX.Login_Accept");
            // KUV and Enter flips hiddenMode and empties the field instead of logging in. The
            // cursor is part of the comparison, so both of its phases are tested.
            const std::string withCursor = text + cursor;
            if (withCursor == "KUV_" || withCursor == "KUV ") {
                Options().hiddenMode = !Options().hiddenMode;
                text.clear();
                continue;
            }
            return leave(text, kLoginEnter);
        }
        case kKeyCapsLock:
            Play("SFX.Login_Alt");
            alternate = !alternate;
            continue;
        case kKeyF1: continue;
        case kKeyUp:
        case kKeyLeft:
            if (!(flags & kLoginNavigation)) continue;
            Play("SFX.Login_Alt");
            return leave(entry, kLoginPrevious);
        case kKeyDown:
        case kKeyRight:
        case kKeyTab:
            if (!(flags & kLoginNavigation)) continue;
            Play("SFX.Login_Alt");
            return leave(entry, kLoginNext);
        case kKeyDelete:
            if (!(flags & kLoginDelete) || text.empty()) continue;
            if (ConfirmByEnter(pattern)) {
                FlushInput();
                return leave(text, kLoginDeleteConfirmed);
            }
            continue;
        default: break;
        }
        int32_t c = TranslateKeyStroke(key);
        if (c < 0x20 || c > 0x7D) continue;
        if (alternate) c = TranslateChar(c);
        Play("SFX.Login_Key");
        // The first character typed replaces the name shown; later ones are added to it. Backspace
        // does not count as typing.
        if (!typed) {
            typed = true;
            text.clear();
        }
        if (text.size() >= kNameMax) continue;
        // Measured in font 0, in which the name is shown after editing, and not in the editing
        // font. The test covers the text so far and the cursor, before the new character is added.
        Font* font0 = HubFont(0);
        if (font0 && font0->TextWidth((text + cursor).c_str()) > kNameWidthMax) continue;
        text.push_back(static_cast<char>(c));
    }
}

int RunLoginScreen()
{
    ResourceFileSystem& fs = *GetResourceFileSystem();
    // Both archives are open before the hub data is loaded and are closed after it is unloaded, in
    // reverse order.
    const int32_t introArchive = OpenArchive(fs, ArchivePath(GameArchive::Intro).c_str());
    const int32_t eomArchive = OpenArchive(fs, ArchivePath(GameArchive::Eom).c_str());
    EOM_Data hub;
    hub.Load(kLoginVariant);
    LoginScreenState& s = State();
    s = LoginScreenState{};
    s.hub = &hub;
    std::vector<PilotRecord> roster = LoadPilotRoster();

    int32_t index = 0;
    const std::string current = PilotName(CurrentPilot());
    // A current pilot who is not in the roster leaves the index at 0.
    for (size_t i = 0; i < roster.size(); ++i)
        if (PilotName(roster[i]) == current) {
            index = static_cast<int32_t>(i);
            break;
        }

    for (int t = 0; t < kTextCount; ++t) {
        s.texts[t] = new TextPattern();
        s.texts[t]->Init(hub.GetFont(0));
        s.sprites[t] = new CSprite(s.texts[t], 0, 4);
        s.sprites[t]->SetAlignment(0, 1);
        s.sprites[t]->MoveTo(kTextX, kTextY[t], 0);
        hub.sprites->AddSprite(kTextPriority + t, s.sprites[t]);
    }
    if (PaletteSystem* pal = GetGamePalette()) pal->CopyRange(0, 0, 255);

    ShowPilot(current);
    int result = 0;
    for (;;) {
        const int r = EditPilotName(s.texts[kName], kLoginNavigation | kLoginDelete);
        if (r == kLoginEsc) {
            result = 0;
            break;
        }
        if (r == kLoginPrevious || r == kLoginNext) {
            index = Step(roster, index, r == kLoginPrevious ? -1 : +1);
            ShowPilot(PilotName(roster[static_cast<size_t>(index)]));
            continue;
        }
        if (r == kLoginDeleteConfirmed) {
            const std::string shown = s.texts[kName]->Text() ? s.texts[kName]->Text() : "";
            if (DeletePilot(shown)) roster = LoadPilotRoster();
            // Deleting the last of four records leaves index 3 past the end, so it drops to 2.
            if (static_cast<int32_t>(roster.size()) < index + 1) index = static_cast<int32_t>(roster.size()) - 1;
            ShowPilot(PilotName(roster[static_cast<size_t>(index)]));
            continue;
        }
        // Enter with a name.
        const std::string typed = s.texts[kName]->Text() ? s.texts[kName]->Text() : "";
        const int loaded = LoadPilotFile(typed);
        if (loaded == kPilotRefused) {
            // A damaged file logs nobody in: the current pilot is shown again.
            s.texts[kName]->SetText(PilotName(CurrentPilot()).c_str());
            ShowPilotStats();
            Draw();
            continue;
        }
        // The typed name had no file yet: the new pilot's figures replace those on the screen, and
        // the file is saved at once.
        if (loaded == kPilotCreated) {
            ShowPilotStats();
            Draw();
            SavePilotFile();
        }
        result = 1;
        break;
    }

    // Leaving.
    if (SoundSystem* sound = FrontendSound()) {
        while (s.lastSound != -1 && sound->IsSoundPlaying(s.lastSound)) IdleWait();
        sound->StopAllSounds();
    }
    // The palette goes black first, so that taking the screen apart is not seen.
    if (PaletteSystem* pal = GetGamePalette()) pal->Black();
    for (int t = 0; t < kTextCount; ++t) {
        // The sprite was built on the pattern, so it is removed before the pattern is deleted.
        hub.sprites->RemoveSprite(s.sprites[t], 1);
        delete s.texts[t];
        s.texts[t] = nullptr;
        s.sprites[t] = nullptr;
    }
    hub.Draw();
    hub.Unload();
    // hub is a local object, so the shared pointer to it must not outlive this call; with null,
    // Draw does nothing and HubFont answers null.
    s.hub = nullptr;
    roster.clear();
    CloseArchive(fs, eomArchive);
    CloseArchive(fs, introArchive);
    return result;
}
