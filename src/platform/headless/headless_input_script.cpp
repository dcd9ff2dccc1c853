/*
 * Turns script text into steps and plays them against a window as the clock moves.
 * ParseInputScript checks everything beforehand, and OnClock relies on that: ranges are not tested
 * again, and a repeat is known to have a wait before it. Each OnClock call runs steps from next_
 * until a wait is unfinished or the script ends. Position, wait and limit are kept between calls
 * under the mutex.
 */
#include "platform/headless/headless_input_script.h"

#include "platform/headless/headless_window.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

bool ParseNumber(const std::string& word, int32_t& out)
{
    if (word.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts 0x1C as 28, but also reads 010 as octal 8. The bounds below also catch
    // overflow, which strtol clamps to the ends of long.
    const long v = std::strtol(word.c_str(), &end, 0);
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int32_t>(v);
    return true;
}

} // namespace

bool ParseInputScript(const std::string& text, std::vector<InputScriptStep>& steps, std::string& error)
{
    using Kind = InputScriptStep::Kind;
    steps.clear();
    std::string line;
    std::string normalised = text;
    for (char& c : normalised)
        if (c == ';') c = '\n';
    std::istringstream in(normalised);
    bool waitsSinceStart = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Empty steps are allowed: "wait 5;;key 1" yields two steps.
        if (w.empty()) continue;
        InputScriptStep step;
        int args = 0;
        if (w[0] == "wait") step.kind = Kind::Wait, args = 1;
        else if (w[0] == "key") step.kind = Kind::Key, args = 1;
        else if (w[0] == "down") step.kind = Kind::Down, args = 1;
        else if (w[0] == "up") step.kind = Kind::Up, args = 1;
        else if (w[0] == "button") step.kind = Kind::Button, args = 1;
        else if (w[0] == "move") step.kind = Kind::Move, args = 2;
        else if (w[0] == "repeat") step.kind = Kind::Repeat;
        else if (w[0] == "limit") step.kind = Kind::Limit, args = 1;
        else {
            error = "unknown step \"" + line + "\"";
            return false;
        }
        // The word count must match exactly, so surplus words are an error as well as missing
        // ones.
        bool ok = static_cast<int>(w.size()) == args + 1;
        if (ok && args >= 1) ok = ParseNumber(w[1], step.a);
        if (ok && args >= 2) ok = ParseNumber(w[2], step.b);
        if (ok && (step.kind == Kind::Key || step.kind == Kind::Down || step.kind == Kind::Up))
            ok = step.a > 0 && step.a < 0x100;
        if (ok && step.kind == Kind::Button) ok = step.a >= 0 && step.a <= 2;
        // OnClock casts these values to unsigned, where a negative one would become a huge time.
        if (ok && (step.kind == Kind::Wait || step.kind == Kind::Limit)) ok = step.a >= 0;
        if (!ok) {
            error = "bad step \"" + line + "\"";
            return false;
        }
        // "wait 0" does not count: a loop without a positive wait would spin forever inside a
        // single OnClock call.
        if (step.kind == Kind::Wait && step.a > 0) waitsSinceStart = true;
        if (step.kind == Kind::Repeat && !waitsSinceStart) {
            error = "a repeated script must wait";
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

// The window is held by reference and must outlive the script.
HeadlessInputScript::HeadlessInputScript(std::vector<InputScriptStep> steps, HeadlessWindow& window)
    : steps_(std::move(steps)), window_(window)
{
}

bool HeadlessInputScript::Done() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A script with a repeat is never done, because that step always sends next_ back to the
    // start.
    return next_ >= steps_.size();
}

void HeadlessInputScript::Perform(const InputScriptStep& step)
{
    using Kind = InputScriptStep::Kind;
    auto key = [&](bool released) {
        window_.PostMessage(Message{released ? WindowMessage::KeyUp : WindowMessage::KeyDown, 0,
                                    KeyMessageParam(step.a, false, false, released, released)});
    };
    switch (step.kind) {
    case Kind::Key: key(false); key(true); break;
    case Kind::Down: key(false); break;
    case Kind::Up: key(true); break;
    case Kind::Button: {
        // Relies on the button values following Button0 in sequence; the parser has limited step.a
        // to 0 to 2.
        const auto object = static_cast<MouseObject>(static_cast<int>(MouseObject::Button0) + step.a);
        window_.PostMouseRecord({object, 0x80});
        window_.PostMouseRecord({object, 0});
        break;
    }
    case Kind::Move:
        // An axis without movement posts nothing, so "move 5 0" gives one record.
        if (step.a) window_.PostMouseRecord({MouseObject::AxisX, step.a});
        if (step.b) window_.PostMouseRecord({MouseObject::AxisY, step.b});
        break;
    case Kind::Wait:
    case Kind::Repeat:
    case Kind::Limit: break;
    }
}

void HeadlessInputScript::OnClock(unsigned ms)
{
    using Kind = InputScriptStep::Kind;
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested on entry, before any step, so an expired limit ends the process even in the middle of
    // a wait.
    if (limited_ && ms >= limit_) {
        std::fprintf(stderr, "VORN_HEADLESS_INPUT: the limit of %u ms was reached\n", limit_);
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, so a hung program cannot hold it up.
        std::_Exit(124);
    }
    while (next_ < steps_.size()) {
        const InputScriptStep& step = steps_[next_];
        if (step.kind == Kind::Wait) {
            if (!waiting_) {
                waiting_ = true;
                // The wait counts from the clock reading that reached it, not from the previous
                // deadline. A "wait 10" reached at 100 ends at 110; if the next call comes at 115,
                // a following "wait 10" runs to 125.
                waitUntil_ = ms + static_cast<unsigned>(step.a);
            }
            if (ms < waitUntil_) return;
            waiting_ = false;
        } else if (step.kind == Kind::Limit) {
            if (limited_) {
                // Later limits are passed over, so a limit inside a repeated script cannot keep
                // pushing its own deadline back.
                ++next_;
                continue;
            }
            limited_ = true;
            limit_ = ms + static_cast<unsigned>(step.a);
        } else if (step.kind == Kind::Repeat) {
            next_ = 0;
            // Skips the increment below, which would otherwise leave out the first step.
            continue;
        } else {
            // Posting happens with the script's mutex held, and the window then takes its own.
            // Code holding the window's mutex must not call into the script.
            Perform(step);
        }
        ++next_;
    }
}

} // namespace platform
