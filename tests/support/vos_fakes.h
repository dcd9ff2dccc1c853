// Recording objects and painters for the object system and view context tests.
#pragma once

#include "engine/vos/view_context.h"
#include "engine/vos/vos_system.h"

#include <functional>
#include <string>
#include <vector>

namespace vos_test {

// One shared log of "<event> <name>" lines, in call order.
using EventLog = std::vector<std::string>;

class RecordingObject : public VOSObject {
public:
    RecordingObject(VOS_System* system, std::string name, EventLog* log);
    ~RecordingObject() override;

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    std::string name;
    EventLog* log;
    intptr_t answer = 0; // what HandleMessage returns
    // Run inside the matching call, after it was logged.
    std::function<void()> onStep, onInsert, onRemove, onDelete;
};

class RecordingPainter : public Painter {
public:
    RecordingPainter(ViewContext* context, std::string name, EventLog* log);
    ~RecordingPainter() override;

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    std::string name;
    EventLog* log;
    std::function<void()> onPaint, onRemove, onDelete;
};

// Runs fn with the throwing fatal handler installed; returns the fatal text
// it raised, or "" when it raised none.
std::string FatalTextOf(const std::function<void()>& fn);
// "message\nFile: module, Line: <number>".
bool IsFatalText(const std::string& text, const std::string& message, const std::string& module);

// The lines of the log that start with prefix, prefix removed.
std::vector<std::string> Only(const EventLog& log, const std::string& prefix);

} // namespace vos_test
