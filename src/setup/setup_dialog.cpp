/*
 * Drives the setup dialog through two interfaces: a view holding the controls and a set of devices
 * for sound, CD and starting the game. Start fills the controls from the saved settings and opens
 * the devices, and Command then handles each button. LeaveSetup reads the controls back, saves
 * them, releases the devices and starts the game if that was asked for; Cancel releases the
 * devices without saving. Both set ended_, after which Command ignores further input.
 */
#include "setup/setup_dialog.h"

#include <unistd.h>

#include "engine/sound/cd_audio.h"
#include "platform/process.h"
#include "setup/setup_layout.h"
#include "setup/setup_sound.h"

namespace {

constexpr int kSoundRate = 22050;
constexpr int kSoundBits = 16;

class SystemDevices : public SetupDevices {
public:
    int StartSound(int rate, int bits) override { return setup_sound::StartSetupSound(rate, bits); }
    void StopSound() override { setup_sound::StopSetupSound(); }
    bool OpenCd() override { return CdAudioOpen() == 1; }
    // Callers count music from 1 and CdAudioPlay is passed one less, so PlayCd(1) passes 0.
    // Success returns the number given, failure -1.
    int PlayCd(int music) override { return CdAudioPlay(music - 1) < 0 ? -1 : music; }
    void PauseCd() override { CdAudioPause(); }
    void CloseCd() override { CdAudioClose(); }
    std::optional<std::vector<uint8_t>> ReadTestSample() override { return ::ReadTestSample(); }
    bool Launch(const std::vector<std::string>& argv, const std::string& directory, std::string& error) override
    {
        return platform::SpawnProgram(argv, directory, &error) > 0;
    }
    std::string GamePath() override { return platform::OwnProgramPath("vorngame"); }
    std::string InstallDirectory() override
    {
        std::vector<char> buf(4096);
        // A path that does not fit the 4096 bytes, or any other failure, gives an empty string.
        return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
    }
};

} // namespace

SetupDevices& SystemSetupDevices()
{
    static SystemDevices devices;
    return devices;
}

// Both references are kept, not copied, so the view and the devices must outlive the dialog.
SetupDialog::SetupDialog(SetupView& view, SetupDevices& devices) : view_(view), devices_(devices)
{
    state_ = InitialSetupState();
}

void SetupDialog::Start()
{
    // The lists are filled before a selection or text is set in them further down.
    view_.SetChoices(kIdPilotBox, ListPilots());
    view_.SetChoices(kIdDriveList, DriveListItems(state_.driveStrings));
    LoadSetupSettings(state_);
    for (const LabelText& label : SetupLabelTexts()) view_.SetText(label.id, label.text);
    view_.SetChecked(kIdIntro, state_.intro != 0);
    // Rows are one ahead of the stored index: -1 selects row 0 and 2 selects row 3. LeaveSetup
    // subtracts the 1 again.
    view_.SetSelection(kIdDriveList, state_.cdDriveIndex + 1);
    view_.SetText(kIdPilotBox, state_.pilotName);
    view_.SetText(kIdExtraOptions, state_.extraOptions);
    view_.SetChecked(kIdSwapChannels, state_.swapChannels != 0);
    view_.SetChecked(kIdVga, state_.video == 0);
    view_.SetChecked(kIdSvga, state_.video == 1);

    state_.launch = false;
    state_.soundAvailable = true;
    state_.cdAvailable = true;
    state_.cdTestPlaying = false;
    state_.testSample.clear();

    if (devices_.StartSound(kSoundRate, kSoundBits) != 0) {
        state_.soundAvailable = false;
        view_.Enable(kIdTestFx, false);
    } else if (auto sample = devices_.ReadTestSample()) {
        state_.testSample = std::move(*sample);
    } else {
        // Only the test button goes off here. soundAvailable stays true because the sound was
        // started and CleanUp has to stop it.
        view_.Enable(kIdTestFx, false);
    }
    if (!devices_.OpenCd()) {
        state_.cdAvailable = false;
        view_.Enable(kIdTestCd, false);
    }
}

void SetupDialog::Command(int id)
{
    if (ended_) return;
    switch (id) {
    case kIdLeave:
        LeaveSetup();
        break;
    case kIdCancel:
        Cancel();
        break;
    case kIdStartGame:
        // Starting the game is leaving with launch set: the posted command runs LeaveSetup, so the
        // settings are saved first.
        state_.launch = true;
        view_.PostCommand(kIdLeave);
        break;
    case kIdTestFx:
        // The channel swap is read from the check box as it stands now, not from the saved
        // setting.
        if (state_.soundAvailable && !state_.testSample.empty())
            view_.RunTestFx(state_.testSample, view_.IsChecked(kIdSwapChannels));
        break;
    case kIdTestCd:
        if (state_.cdAvailable) ToggleCdTest();
        break;
    default:
        break;
    }
}

void SetupDialog::ToggleCdTest()
{
    if (!state_.cdTestPlaying) {
        (void)devices_.PlayCd(1);
        // The button offers to stop whatever the play reported.
        view_.SetText(kIdTestCd, kStopCdText);
        state_.cdTestPlaying = true;
    } else {
        devices_.PauseCd();
        view_.SetText(kIdTestCd, kTestCdText);
        state_.cdTestPlaying = false;
    }
}

void SetupDialog::LeaveSetup()
{
    state_.intro = view_.IsChecked(kIdIntro) ? 1 : 0;
    state_.cdDriveIndex = view_.Selection(kIdDriveList) - 1;
    // A selection of -1 would give -2, so anything lower is held at -1.
    if (state_.cdDriveIndex < -1) state_.cdDriveIndex = -1;
    // The name is cut to 31 bytes, and one that begins with a space counts as no name.
    std::string name = view_.Text(kIdPilotBox).substr(0, 31);
    if (!name.empty() && name[0] == ' ') name.clear();
    state_.pilotName = name;
    state_.extraOptions = view_.Text(kIdExtraOptions).substr(0, kExtraOptionsMax);
    state_.swapChannels = view_.IsChecked(kIdSwapChannels) ? 1 : 0;
    state_.video = view_.IsChecked(kIdVga) ? 0 : 1;
    const std::vector<std::string> failed = SaveSetupSettings(state_);

    // Sound and CD are released before the game is launched below, so setup no longer holds them
    // when it starts.
    CleanUp();
    if (!failed.empty()) {
        // The game would refuse to start without its files as chosen.
        std::string text;
        for (const std::string& path : failed) text += "Cannot write " + path + "\n";
        text += "The settings were not saved and the game was not started.";
        view_.ShowMessage(kSetupCaption, text);
    } else if (state_.launch) {
        const std::vector<std::string> argv = LaunchArguments(devices_.GamePath(), state_.pilotName);
        std::string error;
        if (!devices_.Launch(argv, devices_.InstallDirectory(), error)) view_.ShowMessage(kSetupCaption, error);
    }
    // Set before the dialog is told to close, so a command still arriving is ignored. The result
    // is 1 here and 2 for Cancel.
    ended_ = true;
    view_.EndDialog(1);
}

void SetupDialog::Cancel()
{
    CleanUp();
    ended_ = true;
    view_.EndDialog(2);
}

// Each flag is cleared once its device is released, so a second call does nothing to the devices.
void SetupDialog::CleanUp()
{
    if (state_.soundAvailable) devices_.StopSound();
    state_.soundAvailable = false;
    // The music is paused while its device is still open.
    if (state_.cdTestPlaying) devices_.PauseCd();
    state_.cdTestPlaying = false;
    if (state_.cdAvailable) devices_.CloseCd();
    state_.cdAvailable = false;
    state_.testSample.clear();
}
