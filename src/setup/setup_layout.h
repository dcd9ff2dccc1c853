// The setup dialog's layout: its controls in dialog units as the dialog
// template places them, their kinds and their texts, and the conversion of
// dialog units to pixels. The toolkit view builds its window from this table.
#pragma once

#include <span>
#include <string>

inline constexpr int kSetupDialogId = 131;
inline constexpr const char* kSetupCaption = "VORN Setup";
inline constexpr int kSetupDialogWidthUnits = 266;
inline constexpr int kSetupDialogHeightUnits = 196;
inline constexpr int kTestFxWidthUnits = 129;
inline constexpr int kTestFxHeightUnits = 27;

// Control ids.
enum SetupControlId : int {
    kIdLeave = 1,
    kIdCancel = 2,
    kIdDriveList = 100,
    kIdPilotBox = 101,
    kIdStartGame = 1000,
    kIdVga = 1001,
    kIdSvga = 1002,
    kIdIntro = 1003,
    kIdSwapChannels = 1004,
    kIdExtraOptions = 1007,
    kIdTestFx = 1008,
    kIdTestCd = 1009,
    kIdDriveLabel = 1011,
    kIdPilotLabel = 1015,
    kIdOptionsLabel = 1016,
    kIdVideoLabel = 1017,
    kIdSoundLabel = 1018,
    kIdTitle = 1020,
    kIdNone = -1,
};

enum class ControlKind {
    Static,         // a label, left-aligned
    CentredStatic,  // a label, centred
    GroupBox,
    PilotCombo,     // editable drop-down
    DriveList,      // drop-down list
    RadioButton,    // push-like
    CheckButton,    // push-like
    Button,
    DefaultButton,
    Edit,
};

struct DialogRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const DialogRect&) const = default;
};

struct SetupControl {
    int id;
    ControlKind kind;
    DialogRect units;   // dialog units; a drop-down's height includes its list
    const char* text;   // the template's text, code page 866 ("" when set at start)
};

std::span<const SetupControl> SetupControls();

// Dialog units to pixels for the dialog's font: x x 6 / 4 and y x 13 / 8, each
// rounded to the nearest pixel, halves away from zero.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
DialogRect DialogRectToPixels(const DialogRect& units);

// The height in dialog units of a drop-down's closed field, where the
// template's height includes the opened list.
inline constexpr int kDropDownFieldHeightUnits = 12;

// String table: 4 "Test C&D", 5 "Stop C&D".
inline constexpr const char* kTestCdText = "Test C&D";
inline constexpr const char* kStopCdText = "Stop C&D";

// The ten texts set at start, in the order they are set: (control, text).
struct LabelText {
    int id;
    const char* text;
};
std::span<const LabelText> SetupLabelTexts();
