/*
 * Supplies the setup dialog's fixed data as two read-only tables and converts dialog units to
 * pixels. The label table holds texts for controls whose template text is empty, matched by
 * control id. The spans point into static arrays, so they stay valid for the whole run.
 */
#include "setup/setup_layout.h"

#include <array>

namespace {

// With a row too few this still compiles, ending in a zeroed entry with a null text. kIdNone
// occurs twice, so that id identifies no single control.
constexpr std::array<SetupControl, 19> kControls = {{
    {kIdTitle, ControlKind::CentredStatic, {29, 5, 208, 16}, ""},
    {kIdPilotLabel, ControlKind::Static, {12, 23, 25, 8}, ""},
    {kIdPilotBox, ControlKind::PilotCombo, {40, 21, 209, 49}, ""},
    {kIdNone, ControlKind::GroupBox, {9, 53, 116, 68}, ""},
    {kIdVideoLabel, ControlKind::Static, {12, 45, 36, 11}, ""},
    {kIdVga, ControlKind::RadioButton, {20, 71, 42, 19}, "&VGA"},
    {kIdSvga, ControlKind::RadioButton, {74, 71, 42, 19}, "&SVGA"},
    {kIdIntro, ControlKind::CheckButton, {20, 95, 97, 20}, ""},
    {kIdDriveLabel, ControlKind::Static, {14, 132, 47, 8}, ""},
    {kIdDriveList, ControlKind::DriveList, {81, 132, 44, 49}, ""},
    {kIdNone, ControlKind::GroupBox, {140, 53, 116, 68}, ""},
    {kIdSoundLabel, ControlKind::Static, {143, 45, 34, 8}, ""},
    {kIdTestFx, ControlKind::Button, {146, 71, 45, 20}, "Test &FX"},
    {kIdTestCd, ControlKind::Button, {199, 71, 45, 20}, kTestCdText},
    {kIdSwapChannels, ControlKind::CheckButton, {146, 95, 97, 20}, ""},
    {kIdOptionsLabel, ControlKind::Static, {8, 155, 109, 12}, ""},
    {kIdExtraOptions, ControlKind::Edit, {7, 170, 143, 12}, ""},
    {kIdStartGame, ControlKind::Button, {162, 134, 83, 27}, ""},
    {kIdLeave, ControlKind::DefaultButton, {163, 165, 82, 21}, ""},
}};

// The letters after & differ across both tables: P, W, T and L here, V, S, F and D among the
// controls.
constexpr std::array<LabelText, 10> kLabels = {{
    {kIdTitle, "VORN"},
    {kIdPilotLabel, "Pilot:"},
    {kIdVideoLabel, "Video"},
    {kIdSoundLabel, "Sound"},
    {kIdIntro, "&Prologue"},
    {kIdSwapChannels, "S&wap channels"},
    {kIdDriveLabel, "CD-ROM drive:"},
    {kIdOptionsLabel, "Extra game options:"},
    {kIdStartGame, "S&tart the game"},
    {kIdLeave, "&Leave setup"},
}};

int MulDivRounded(int value, int mul, int div)
{
    const long long p = static_cast<long long>(value) * mul;
    // Half the divisor is added before the truncating division: 29 x 6 / 4 gives (174 + 2) / 4 =
    // 44. Negative values are mirrored, so -3 gives -((18 + 2) / 4) = -5.
    return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

} // namespace

std::span<const SetupControl> SetupControls() { return kControls; }
std::span<const LabelText> SetupLabelTexts() { return kLabels; }

int DialogUnitsToPixelsX(int units) { return MulDivRounded(units, 6, 4); }
int DialogUnitsToPixelsY(int units) { return MulDivRounded(units, 13, 8); }

DialogRect DialogRectToPixels(const DialogRect& u)
{
    // Sizes are rounded by themselves, not as edges: x 199 and width 45 become 299 and 68, ending
    // at 367, while 244 units alone convert to 366.
    return {DialogUnitsToPixelsX(u.x), DialogUnitsToPixelsY(u.y), DialogUnitsToPixelsX(u.w), DialogUnitsToPixelsY(u.h)};
}
