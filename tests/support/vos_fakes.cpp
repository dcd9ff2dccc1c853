#include "support/vos_fakes.h"

#include "engine/system/fatal.h"

#include <cctype>
#include <utility>

namespace vos_test {

RecordingObject::RecordingObject(VOS_System* system, std::string objectName, EventLog* eventLog)
    : VOSObject(system), name(std::move(objectName)), log(eventLog)
{
}

RecordingObject::~RecordingObject()
{
    // The log is used without a null check, so it must outlive the object.
    log->push_back("delete " + name);
    if (onDelete) onDelete();
}

void RecordingObject::PreStep() { log->push_back("prestep " + name); }

void RecordingObject::Step()
{
    log->push_back("step " + name);
    if (onStep) onStep();
}

void RecordingObject::OnInsert()
{
    log->push_back("insert " + name);
    if (onInsert) onInsert();
}

void RecordingObject::OnRemove()
{
    log->push_back("remove " + name);
    if (onRemove) onRemove();
}

intptr_t RecordingObject::HandleMessage(int32_t code, intptr_t)
{
    // The code becomes part of the event word, so code 5 to object "a" logs "msg5 a".
    log->push_back("msg" + std::to_string(code) + " " + name);
    return answer;
}

RecordingPainter::RecordingPainter(ViewContext* context, std::string painterName, EventLog* eventLog)
    : Painter(context), name(std::move(painterName)), log(eventLog)
{
}

RecordingPainter::~RecordingPainter()
{
    log->push_back("delete " + name);
    if (onDelete) onDelete();
}

void RecordingPainter::OnInsert() { log->push_back("insert " + name); }

void RecordingPainter::Paint()
{
    log->push_back("paint " + name);
    if (onPaint) onPaint();
}

void RecordingPainter::OnRemove()
{
    log->push_back("remove " + name);
    if (onRemove) onRemove();
}

intptr_t RecordingPainter::HandleMessage(int32_t code, intptr_t)
{
    log->push_back("msg" + std::to_string(code) + " " + name);
    return 0;
}

RectBody::RectBody(int32_t bodyId, EventLog* eventLog) : Body(4), id(bodyId), log(eventLog) {}

RectBody::~RectBody()
{
    // Here the log is optional; a null one keeps the deletion silent.
    if (log) log->push_back("delete body " + std::to_string(id));
}

void RectBody::Attach(Plane* plane, int32_t x, int32_t y, int32_t w, int32_t h)
{
    AttachToPlane(plane);
    box = ShapeRectData{x, y, w, h};
    shape = &rectShape;
}

void RectBody::MoveTo(int32_t x, int32_t y, int32_t w, int32_t h)
{
    box = ShapeRectData{x, y, w, h};
    // The new box is in place before the plane is told of the move.
    MarkMoved();
}

RectSensor::RectSensor(int32_t sensorId, EventLog* eventLog) : Sensor(4), id(sensorId), log(eventLog) {}

RectSensor::~RectSensor()
{
    if (log) log->push_back("delete sensor " + std::to_string(id));
}

void RectSensor::Attach(Plane* plane, int32_t x, int32_t y, int32_t w, int32_t h)
{
    AttachToPlane(plane);
    box = ShapeRectData{x, y, w, h};
    shape = &rectShape;
}

void RectSensor::MoveTo(int32_t x, int32_t y, int32_t w, int32_t h)
{
    box = ShapeRectData{x, y, w, h};
    MarkMoved();
}

// Popping empties the ring, so a second call returns only contacts made since. The ring holds
// untyped pointers, so every body a RectSensor meets must be a RectBody for the cast to hold.
std::vector<RectBody*> RectSensor::Drain()
{
    std::vector<RectBody*> out;
    while (void* body = PopPtrRing(contacts)) out.push_back(static_cast<RectBody*>(body));
    return out;
}

std::vector<int32_t> RectSensor::DrainIds()
{
    std::vector<int32_t> out;
    for (RectBody* body : Drain()) out.push_back(body->id);
    return out;
}

// Builds a pattern for the whole fatal message, for use where the output is matched as a regular
// expression. The line number is left open, so moving code within the module does not break a
// test.
std::string FatalRegex(const std::string& message, const std::string& module)
{
    std::string text = "!GPF!: " + message + "\nFile: " + module + ", Line: ";
    std::string out;
    for (char c : text) {
        // Characters with a meaning in regular expressions are escaped: "a.cpp" becomes "a\.cpp",
        // and the dot matches only a dot.
        if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out + "[0-9]+";
}

std::string FatalTextOf(const std::function<void()>& fn)
{
    // The throwing handler turns a fatal error into an exception, so fn can fail without ending
    // the process. The previous handler is put back afterwards.
    FatalHandler old = SetFatalHandler(ThrowingFatalHandler);
    std::string text;
    try {
        fn();
    } catch (const FatalErrorException& e) {
        text = e.what();
    }
    SetFatalHandler(old);
    // Empty when fn returned without a fatal error.
    return text;
}

// Checks the text a FatalErrorException carries, which has no "!GPF!: " in front, unlike the one
// FatalRegex matches.
bool IsFatalText(const std::string& text, const std::string& message, const std::string& module)
{
    const std::string head = message + "\nFile: " + module + ", Line: ";
    // The head must stand at the very start and be followed by at least one character.
    if (text.rfind(head, 0) != 0 || text.size() == head.size()) return false;
    for (size_t i = head.size(); i < text.size(); ++i) {
        // Only digits may follow, so "Line: 12" passes and "Line: 12a" does not. The cast keeps
        // negative char values out of isdigit, where they are undefined.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::vector<std::string> Only(const EventLog& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : log) {
        // Searching backwards from position 0 tests the start of the line alone, so "step " picks
        // "step a" and returns "a", but skips "prestep a".
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

} // namespace vos_test
