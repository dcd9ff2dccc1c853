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

std::string FatalTextOf(const std::function<void()>& fn)
{
    FatalHandler old = SetFatalHandler(ThrowingFatalHandler);
    std::string text;
    try {
        fn();
    } catch (const FatalErrorException& e) {
        text = e.what();
    }
    SetFatalHandler(old);
    return text;
}

bool IsFatalText(const std::string& text, const std::string& message, const std::string& module)
{
    const std::string head = message + "\nFile: " + module + ", Line: ";
    if (text.rfind(head, 0) != 0 || text.size() == head.size()) return false;
    for (size_t i = head.size(); i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::vector<std::string> Only(const EventLog& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : log) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

} // namespace vos_test
