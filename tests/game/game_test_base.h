// A test in its own game directory, with the start-up records reset and the
// message boxes captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/mem_res/mem_pool.h"
#include "engine/system/fatal.h"
#include "game/game_io.h"
#include "game/startup.h"
#include "platform/dos_path.h"
#include "support/fixture_install.h"
#include "support/temp_dir.h"

// Holds std::string copies, so the texts outlast the pointers handed to the hook.
struct CapturedBox {
    std::string caption;
    std::string text;
};

// One list serves the whole test program, which lets the captureless hook in SetUp reach it. It
// outlives each test, so SetUp has to empty it.
inline std::vector<CapturedBox>& CapturedBoxes()
{
    static std::vector<CapturedBox> boxes;
    return boxes;
}

class GameDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartupState();
        platform::ClearDriveMap();
        CapturedBoxes().clear();
        previousHook_ = game_io::SetMessageBoxHook(
            [](const char* caption, const char* text) { CapturedBoxes().push_back({caption, text}); });
        previousFatal_ = SetFatalHandler(ThrowingFatalHandler);
        cwd_ = std::make_unique<ScopedWorkingDir>(dir_.Path());
    }
    void TearDown() override
    {
        // Leaves the directory while it still exists: dir_ is destroyed only after TearDown has
        // run.
        cwd_.reset();
        SetFatalHandler(previousFatal_);
        game_io::SetMessageBoxHook(previousHook_);
        platform::ClearDriveMap();
        ResetStartupState();
        SetMemPoolSwitch(false);
    }

    std::filesystem::path dir() const { return dir_.Path(); }

private:
    // Declared before cwd_, so it is built first and destroyed last.
    TempDir dir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    game_io::MessageBoxHook previousHook_ = nullptr;
    FatalHandler previousFatal_ = nullptr;
};
