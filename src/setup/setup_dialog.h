// The setup dialog's logic: its start, its commands (leave, cancel, start the
// game, sound test, CD test) and its clean-up, behind two small interfaces:
// the view (a toolkit window, or a recording fake in tests) and the devices
// (sound, CD music and starting the game).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "setup/setup_settings.h"

class SetupView {
public:
    virtual ~SetupView() = default;
    // Texts are code page 866. Ids are those of setup_layout.h.
    virtual void SetText(int id, const std::string& text) = 0;
    // The pilot box's edit text, the extra options' text.
    virtual std::string Text(int id) = 0;
    virtual void SetChoices(int id, const std::vector<std::string>& items) = 0;
    // The drive list's selection, -1 for none.
    virtual void SetSelection(int id, int index) = 0;
    virtual int Selection(int id) = 0;
    virtual void SetChecked(int id, bool on) = 0;
    virtual bool IsChecked(int id) = 0;
    virtual void Enable(int id, bool on) = 0;
    // Runs the command as if its control had been used, once the current one is done.
    virtual void PostCommand(int id) = 0;
    // A modal message box; its texts are UTF-8 (host paths and reasons).
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // Runs the "Test FX" dialog modally.
    virtual void RunTestFx(const std::vector<uint8_t>& sample, bool swapChannels) = 0;
    virtual void EndDialog(int result) = 0;
};

class SetupDevices {
public:
    virtual ~SetupDevices() = default;
    // 0, or -1 when no sound device opens.
    virtual int StartSound(int rate, int bits) = 0;
    virtual void StopSound() = 0;
    // True when the CD device opens.
    virtual bool OpenCd() = 0;
    // Plays music n (1 = the first audio track); n, or -1 when it cannot.
    virtual int PlayCd(int music) = 0;
    virtual void PauseCd() = 0;
    virtual void CloseCd() = 0;
    // The test sample from the sound archive; nullopt when there is none.
    virtual std::optional<std::vector<uint8_t>> ReadTestSample() = 0;
    // Starts the program (argv[0]) in the directory without waiting; false
    // with a reason when it cannot start.
    virtual bool Launch(const std::vector<std::string>& argv, const std::string& directory, std::string& error) = 0;
    // The game's program and the installation directory.
    virtual std::string GamePath() = 0;
    virtual std::string InstallDirectory() = 0;
};

// Sound, CD music and launching as the program has them: the setup voice
// engine, the engine's CD music (music 1 is its track 0) and posix_spawn.
SetupDevices& SystemSetupDevices();

class SetupDialog {
public:
    SetupDialog(SetupView& view, SetupDevices& devices);

    // The dialog opens: lists, settings, texts, the sound and CD devices.
    void Start();
    // A command: 1 leave, 2 cancel, 1000 start the game, 1008 sound test,
    // 1009 CD test; others are ignored.
    void Command(int id);
    const SetupState& State() const { return state_; }

private:
    void LeaveSetup();
    void Cancel();
    void CleanUp();
    void ToggleCdTest();

    SetupView& view_;
    SetupDevices& devices_;
    SetupState state_;
    bool ended_ = false;
};
