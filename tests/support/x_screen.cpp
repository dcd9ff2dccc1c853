/*
 * Checks a frame in two stages: the display's own copy is compared by checksum, then screenshots
 * of the X display are compared pixel by pixel until one matches or the tries run out. Programs,
 * the screenshot tool among them, are spawned without a shell and collected with waitpid.
 * BackgroundProgram keeps the process id and the exit code, which can be collected just once. The
 * frame checks report by text, where an empty string means success.
 */
#include "support/x_screen.h"

#include "support/frame_checksum.h"
#include "support/png_dump.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace testsupport {

using platform::PaletteEntry;

int RunProgram(std::vector<std::string> args, const std::vector<std::string>& extraEnv)
{
    BackgroundProgram program(std::move(args), extraEnv);
    return program.Wait();
}

BackgroundProgram::BackgroundProgram(std::vector<std::string> args, const std::vector<std::string>& extraEnv,
                                     const std::string& dir, const std::string& outFile)
{
    std::vector<char*> argv;
    // argv and envp point into the strings of args and envStrings, so neither vector may change
    // once its pointers are taken. A null pointer ends both arrays.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The actions run in the order they were added: descriptor 1 is opened first, then 2
        // becomes a copy of it. Both share one file offset, so output and errors do not overwrite
        // each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The directory changes after the file was opened, so a relative outFile is taken from the
    // caller's directory and not from dir.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    // posix_spawnp returns an error number, so 0 is success. On failure pid_ stays -1, Started is
    // false and Wait returns -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProgram::~BackgroundProgram()
{
    if (pid_ > 0 && !ended_) Wait(true);
}

bool BackgroundProgram::Ended()
{
    if (pid_ <= 0 || ended_) return true;
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child still runs.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ended_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

int BackgroundProgram::Wait(bool kill)
{
    // A child can be collected once. After that its process id may belong to another process, so
    // it must be neither killed nor waited for again.
    if (pid_ <= 0 || ended_) return code_;
    if (kill) ::kill(pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended_ = true;
    return code_;
}

bool TakeScreenshot(const std::string& ppmFile, Screenshot& out)
{
    if (RunProgram({"import", "-window", "root", "-depth", "8", "ppm:" + ppmFile}) != 0) return false;
    std::ifstream in(ppmFile, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    // Takes the single whitespace byte that ends the PPM header; left in place, it would shift all
    // colour values by one byte.
    in.get();
    if (magic != "P6" || maxValue != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    return static_cast<size_t>(in.gcount()) == out.rgb.size();
}

namespace {

bool Same(PaletteEntry a, PaletteEntry b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

} // namespace

std::string CompareScreen(const Screenshot& s, const std::vector<uint8_t>& frame, int w, int h,
                          const PaletteEntry* palette)
{
    // The largest whole factor that fits both ways, at least 1. A 640x480 frame on a 1280x1024
    // screen gives min(2, 2) = 2 and the origin (0, 32).
    const int scale = std::max(1, std::min(s.width / w, s.height / h));
    const int ox = (s.width - w * scale) / 2;
    const int oy = (s.height - h * scale) / 2;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const int lx = x - ox, ly = y - oy;
            PaletteEntry want{0, 0, 0};
            // The bounds are checked before the division, because -1 / 2 is 0 in C++ and a border
            // pixel would otherwise take the colour of the frame's first column.
            if (lx >= 0 && ly >= 0 && lx < w * scale && ly < h * scale)
                want = palette[frame[static_cast<size_t>(ly / scale) * w + lx / scale]];
            const PaletteEntry got = s.At(x, y);
            if (Same(got, want)) continue;
            // On the first wrong pixel the whole screen is scanned for the box of pixels that are
            // not black, to show where something was drawn. On a black screen the box stays
            // inverted, from the screen size to (-1,-1).
            int left = s.width, top = s.height, right = -1, bottom = -1;
            for (int yy = 0; yy < s.height; ++yy)
                for (int xx = 0; xx < s.width; ++xx)
                    if (!Same(s.At(xx, yy), PaletteEntry{0, 0, 0})) {
                        left = std::min(left, xx);
                        right = std::max(right, xx);
                        top = std::min(top, yy);
                        bottom = std::max(bottom, yy);
                    }
            std::ostringstream m;
            m << "screen " << s.width << "x" << s.height << ", drawn from (" << left << "," << top << ") to ("
              << right << "," << bottom << "); (" << x << "," << y << ") is " << int(got.r) << "," << int(got.g)
              << "," << int(got.b) << ", expected " << int(want.r) << "," << int(want.g) << "," << int(want.b)
              << " (scale " << scale << ", origin " << ox << "," << oy << ")";
            return m.str();
        }
    }
    return "";
}

std::string WaitForScreen(const std::string& ppmFile, const std::vector<uint8_t>& frame, int w, int h,
                          const PaletteEntry* palette)
{
    std::string last = "no screenshot";
    for (int attempt = 0; attempt < 40; ++attempt) {
        Screenshot s;
        if (TakeScreenshot(ppmFile, s)) {
            last = CompareScreen(s, frame, w, h, palette);
            if (last.empty()) return "";
        }
        // A failed screenshot leaves the last difference in place, so the result still tells what
        // was seen before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return last;
}

std::vector<uint8_t> DisplayFrame(int w, int h)
{
    platform::Display* d = platform::GetDisplay();
    uint8_t* p = d ? d->Lock() : nullptr;
    if (!p) return {};
    // The pixels are copied while the lock is held, since p is used only up to Unlock.
    std::vector<uint8_t> frame(p, p + static_cast<size_t>(w) * h);
    d->Unlock();
    return frame;
}

std::string CheckDisplayedFrame(const std::string& name, uint32_t checksum, int w, int h,
                                const PaletteEntry* palette)
{
    const std::vector<uint8_t> frame = DisplayFrame(w, h);
    if (frame.empty()) return "the display cannot be locked";
    std::string failed;
    const uint32_t got = FrameChecksum(frame.data(), w, h, w);
    if (got != checksum) failed = "the display holds the frame " + ChecksumText(got) + ", not " + ChecksumText(checksum);
    // The screen is looked at only when the checksum matched, but the expected frame is dumped
    // after either failure.
    if (failed.empty()) failed = WaitForScreen(TestOutputDir() + "/" + name + "_screen.ppm", frame, w, h, palette);
    if (!failed.empty()) DumpIndexedPng(name + "_expected.png", frame.data(), w, h, w, palette);
    return failed;
}

} // namespace testsupport
