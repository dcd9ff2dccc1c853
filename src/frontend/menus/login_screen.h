// The login screen: shows one pilot of the roster at a time with the grade,
// day, missions won and total score of the current campaign; the player leafs
// through the pilots, types a name to log in as another or a new pilot, or
// deletes the pilot shown. Run by the main flow at start-up and whenever the
// hub returns to the login.
#pragma once

#include <cstdint>

class TextPattern;

// 0: Esc, no login; 1: a pilot is current and logged in.
int RunLoginScreen();
// Called by the main flow after every successful login: 1 (0 would end the
// game).
int AfterCommandLineLogin();

// EditPilotName's permission flags and results.
enum : uint32_t { kLoginNavigation = 1, kLoginDelete = 2 };
enum : int {
    kLoginEsc = 0,
    kLoginEnter = 1,
    kLoginPrevious = 3,
    kLoginNext = 4,
    kLoginDeleteConfirmed = 0xFF,
};

// The four statistic texts from the current pilot (the screen must run).
void ShowPilotStats();
// Runs the name field on its pattern.
int EditPilotName(TextPattern* name, uint32_t flags);
// Blinks the pattern's text until a key is pressed: 1 for Enter, else 0.
int ConfirmByEnter(TextPattern* pattern);

// Inspection: the texts of the name, grade, day, missions won and total
// score ("" while the screen does not run).
const char* LoginText(int index);
