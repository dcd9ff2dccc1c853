// Recording stand-ins for the setup dialog's view and devices, and a test in
// its own installation directory with a drive map of its own.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/game_test_base.h"
#include "setup/setup_dialog.h"

// Answers the setup dialog from memory, so a test can drive it without a window, sound hardware or
// a CD drive. The view keeps what the dialog last put into each control, and lists requests such
// as posted commands, messages and the dialog's end without acting on them. The devices log their
// calls and return what their flags dictate. The fixture gives a test its r/ and players/
// directories, raw access to the two settings files, and drives backed by plain directories.
class RecordingView : public SetupView {
public:
    void SetText(int id, const std::string& text) override { texts[id] = text; }
    std::string Text(int id) override { return texts[id]; }
    void SetChoices(int id, const std::vector<std::string>& items) override { choices[id] = items; }
    void SetSelection(int id, int index) override { selection[id] = index; }
    // An id that was given no selection answers -1 and gains no entry, whereas Text and IsChecked
    // insert an empty or false entry just by being asked.
    int Selection(int id) override { return selection.count(id) ? selection[id] : -1; }
    void SetChecked(int id, bool on) override { checked[id] = on; }
    bool IsChecked(int id) override { return checked[id]; }
    // Only switched-off ids are stored, so a control the dialog did not touch counts as enabled.
    void Enable(int id, bool on) override
    {
        if (on)
            disabled.erase(id);
        else
            disabled.insert(id);
    }
    void PostCommand(int id) override { posted.push_back(id); }
    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        messages.push_back(caption + ": " + text);
    }
    void RunTestFx(const std::vector<uint8_t>& sample, bool swapChannels) override
    {
        testFxRuns.push_back({sample.size(), swapChannels});
    }
    void EndDialog(int result) override { ended.push_back(result); }

    std::map<int, std::string> texts;
    std::map<int, std::vector<std::string>> choices;
    std::map<int, int> selection;
    std::map<int, bool> checked;
    std::set<int> disabled;
    std::vector<int> posted;
    std::vector<std::string> messages;
    std::vector<std::pair<size_t, bool>> testFxRuns;
    std::vector<int> ended;
};

class RecordingDevices : public SetupDevices {
public:
    int StartSound(int rate, int bits) override
    {
        // Logged before the result is chosen, so a refused start still appears, for example as
        // "StartSound 22050 16".
        log.push_back("StartSound " + std::to_string(rate) + " " + std::to_string(bits));
        return soundOk ? 0 : -1;
    }
    void StopSound() override { log.push_back("StopSound"); }
    bool OpenCd() override
    {
        log.push_back("OpenCd");
        return cdOk;
    }
    int PlayCd(int music) override
    {
        log.push_back("PlayCd " + std::to_string(music));
        return playOk ? music : -1;
    }
    void PauseCd() override { log.push_back("PauseCd"); }
    void CloseCd() override { log.push_back("CloseCd"); }
    std::optional<std::vector<uint8_t>> ReadTestSample() override
    {
        log.push_back("ReadTestSample");
        return sample;
    }
    // Launches go to their own lists, so their order relative to the calls in log is not kept. A
    // failed launch is recorded too; error is written only then, and reads argv[0], so argv must
    // not be empty.
    bool Launch(const std::vector<std::string>& argv, const std::string& directory, std::string& error) override
    {
        launches.push_back(argv);
        launchDirs.push_back(directory);
        if (!launchOk) error = "cannot start " + argv[0];
        return launchOk;
    }
    std::string GamePath() override { return "/opt/vorn/vorngame"; }
    std::string InstallDirectory() override { return "/opt/vorn"; }

    bool soundOk = true, cdOk = true, playOk = true, launchOk = true;
    // Setting this to nullopt makes ReadTestSample report no sample at all, which is different
    // from an empty one.
    std::optional<std::vector<uint8_t>> sample = std::vector<uint8_t>(64, 0);
    std::vector<std::string> log;
    std::vector<std::vector<std::string>> launches;
    std::vector<std::string> launchDirs;
};

// A test in a fresh installation directory (r/ and players/ present) with an
// empty drive map.
class SetupDirTest : public GameDirTest {
protected:
    // The base runs first because both directories are made beneath its dir().
    void SetUp() override
    {
        GameDirTest::SetUp();
        std::filesystem::create_directories(dir() / "r");
        std::filesystem::create_directories(dir() / "players");
    }
    void AddDrive(char letter, bool isCd = false)
    {
        const std::filesystem::path d = dir() / (std::string("drive_") + letter);
        std::filesystem::create_directories(d);
        // Drives count from 0 at 'A', so 'D' is drive 3, backed by drive_D. The letter must be a
        // capital: 'd' would give 35.
        platform::SetDriveDirectory(letter - 'A', d.string(), isCd);
    }
    std::vector<uint8_t> ConfigFile() { return fixture::ReadBytes(dir() / "r" / "vorn.cfg"); }
    std::string OptionsFile()
    {
        auto b = fixture::ReadBytes(dir() / "r" / "vorn.opt");
        return std::string(b.begin(), b.end());
    }
    void WriteConfig(const std::vector<uint8_t>& bytes) { fixture::WriteBytes(dir() / "r" / "vorn.cfg", bytes); }
    void WriteOptions(const std::string& s)
    {
        fixture::WriteBytes(dir() / "r" / "vorn.opt", std::vector<uint8_t>(s.begin(), s.end()));
    }
};
