// Screenshots of the X display for the end-to-end tests, and a check that the
// screen shows an 8-bit frame through a palette.
#pragma once

#include "platform/display.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Runs a program found on PATH with the arguments (no shell); extraEnv
// entries ("NAME=value") come before the inherited environment. Returns its
// exit code, or -1 when it could not be run or did not exit.
int RunProgram(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {});

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    platform::PaletteEntry At(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// A program started in the background (no shell), in dir when not empty,
// its standard output and error going to outFile when not empty.
class BackgroundProgram {
public:
    BackgroundProgram(std::vector<std::string> args, const std::vector<std::string>& extraEnv,
                      const std::string& dir = "", const std::string& outFile = "");
    ~BackgroundProgram(); // kills it when it still runs
    bool Started() const { return pid_ > 0; }
    // True once it has ended; its exit code then (-1 when killed).
    bool Ended();
    int ExitCode() const { return code_; }
    int Pid() const { return pid_; }
    // Waits for its end; kills it first when kill is set.
    int Wait(bool kill = false);

private:
    int pid_ = -1;
    int code_ = -1;
    bool ended_ = false;
};

// The whole X display, through ImageMagick's import, kept as a binary PPM
// in ppmFile.
bool TakeScreenshot(const std::string& ppmFile, Screenshot& out);

// "" when the screen shows the w x h frame through the palette, scaled by a
// whole number and centred, black around it; else the first difference.
std::string CompareScreen(const Screenshot& s, const std::vector<uint8_t>& frame, int w, int h,
                          const platform::PaletteEntry* palette);

// Takes screenshots into ppmFile until the screen shows the frame (the main
// thread presents in its own time), for about four seconds; returns what
// CompareScreen said last.
std::string WaitForScreen(const std::string& ppmFile, const std::vector<uint8_t>& frame, int w, int h,
                          const platform::PaletteEntry* palette);

// The display's primary frame of w x h bytes; empty when it cannot be locked.
std::vector<uint8_t> DisplayFrame(int w, int h);

// "" when the display's frame has the checksum (FrameChecksum) and a
// screenshot of the X display shows it through the palette (WaitForScreen,
// into <test output>/<name>_screen.ppm); else what failed, with the frame
// dumped as <name>_expected.png.
std::string CheckDisplayedFrame(const std::string& name, uint32_t checksum, int w, int h,
                                const platform::PaletteEntry* palette);

} // namespace testsupport
