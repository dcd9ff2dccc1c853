// Recording objects and painters for the object system and view context tests.
#pragma once

#include "engine/vos/plane.h"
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

// A body with a rectangle shape of its own, as the game's bodies have.
class RectBody : public Body {
public:
    explicit RectBody(int32_t id = 0, EventLog* log = nullptr);
    ~RectBody() override;
    // AttachToPlane, then the shape at x, y (top-left), w, h.
    void Attach(Plane* plane, int32_t x, int32_t y, int32_t w, int32_t h);
    // New rectangle, then MarkMoved.
    void MoveTo(int32_t x, int32_t y, int32_t w, int32_t h);

    int32_t id;
    EventLog* log;
    ShapeRectData box;
    CollisionShape rectShape{SHAPE_RECT, &box};
};

class RectSensor : public Sensor {
public:
    explicit RectSensor(int32_t id = 0, EventLog* log = nullptr);
    ~RectSensor() override;
    void Attach(Plane* plane, int32_t x, int32_t y, int32_t w, int32_t h);
    void MoveTo(int32_t x, int32_t y, int32_t w, int32_t h);
    // Takes every body out of the contact ring, oldest first.
    std::vector<RectBody*> Drain();
    // The ids of Drain().
    std::vector<int32_t> DrainIds();

    int32_t id;
    EventLog* log;
    ShapeRectData box;
    CollisionShape rectShape{SHAPE_RECT, &box};
};

// Runs fn with the throwing fatal handler installed; returns the fatal text
// it raised, or "" when it raised none.
std::string FatalTextOf(const std::function<void()>& fn);
// "message\nFile: module, Line: <number>".
bool IsFatalText(const std::string& text, const std::string& message, const std::string& module);

// A POSIX extended regular expression matching the fatal line that the
// default fatal path writes to the standard error for message and module.
std::string FatalRegex(const std::string& message, const std::string& module);

// The lines of the log that start with prefix, prefix removed.
std::vector<std::string> Only(const EventLog& log, const std::string& prefix);

} // namespace vos_test
