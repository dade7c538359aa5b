/*
 * Collects trace lines in one text buffer and saves them to numbered files. A Log overload checks
 * loggingEnabled, turns its values into tab-led text and hands them to AppendLine, which puts
 * time, owner, caller and message in front. The buffer and the file number are static and so
 * shared by every instance, while loggingEnabled belongs to one component. WriteFile saves the
 * whole buffer without emptying it, and StartNewFile empties it without saving, so WriteFile has
 * to come first if the lines are to be kept.
 */
#include "Game/Simulation/SimulationTraceLog.h"

#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/ShadowStack.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <cstdio>

namespace Brenvik
{
namespace SimulationTraceLogCpp
{
constexpr const char* kNumberFormat = "F4";
constexpr const char* kTimeSeparator = "\t";
constexpr const char* kCallerSeparator = ":";
constexpr const char* kMessageSeparator = "\t";
constexpr const char* kValueSeparator = "\t";
constexpr char kLineBreak = '\n';

std::string Number(float value)
{
    return ScriptRuntime::FormatSingleToUtf8(value, kNumberFormat);
}

// Every value brings its own leading separator, the first included, so the result can go straight
// after the message. {1, 2.5} gives a tab, "1.0000", a tab and "2.5000"; an empty list gives empty
// text.
std::string Values(std::initializer_list<float> values)
{
    std::string text;
    for (float value : values)
        text += kValueSeparator + Number(value);
    return text;
}

std::string Text(const std::string& value)
{
    return kValueSeparator + value;
}

// The innermost shadow-stack frame reads "Namespace.Class:Method(Parameters)": the class and the method
// joined by the caller separator; "?" parts when nothing is recorded.
std::string Caller()
{
    const std::string trace = ScriptRuntime::CaptureStackTrace(0)->ToUtf8();
    const std::string frame = trace.substr(0, trace.find('\n'));
    // The search runs backwards from the opening parenthesis, so a colon among the parameters is
    // not taken for the separator. Without a parenthesis it covers the whole frame.
    const size_t colon = frame.rfind(':', frame.find('('));
    if (frame.empty() || colon == std::string::npos)
        return std::string("?") + kCallerSeparator + "?";
    // For "A.B:Run(Int32)" the colon is at 3 and the parenthesis at 7, so 7 - 3 - 1 = 3 characters
    // are taken: "Run". Without a parenthesis the length is huge and substr stops at the end of
    // the frame.
    const std::string method = frame.substr(colon + 1, frame.find('(', colon) - colon - 1);
    return frame.substr(0, colon) + kCallerSeparator + method;
}
} // namespace SimulationTraceLogCpp

// Creates the builder on first use; the other methods reach it through here, so none of them has
// to test for null.
Ref<System::Text::StringBuilder> SimulationTraceLog::Buffer()
{
    if (!buffer)
        buffer = ScriptRuntime::New<System::Text::StringBuilder>(kInitialCapacity);
    return buffer;
}

Ref<System::String> SimulationTraceLog::get_TraceFolder()
{
    return System::IO::Path::Combine(QuarnEngine::Application::get_persistentDataPath(),
                                     System::String::FromUtf8(kFolderName));
}

Ref<System::String> SimulationTraceLog::get_CurrentFilePath()
{
    char name[32];
    // The number is padded to at least three digits: index 7 gives "trace-007.txt". Even the
    // longest int fits in the 32 characters.
    std::snprintf(name, sizeof(name), "trace-%03d.txt", static_cast<int>(fileIndex));
    return System::IO::Path::Combine(get_TraceFolder(), System::String::FromUtf8(name));
}

Ref<System::String> SimulationTraceLog::get_BufferText()
{
    return Buffer()->ToString();
}

bool SimulationTraceLog::IsTraceFileName(const std::string& name)
{
    // The pattern's "?" also takes letters: only three digits make a trace file.
    constexpr size_t kDigitsAt = 6;
    constexpr size_t kDigits = 3;
    // The length is tested first because compare throws when its start lies past the end of the
    // name. In "trace-007.txt" the digits stand at 6 to 8 and ".txt" starts at 9.
    if (name.size() != std::string("trace-000.txt").size() || name.rfind("trace-", 0) != 0 ||
        name.compare(kDigitsAt + kDigits, std::string::npos, ".txt") != 0)
        return false;
    for (size_t i = kDigitsAt; i < kDigitsAt + kDigits; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

// Neither the buffer nor the file number is reset here, so enabling again removes files but keeps
// the lines collected so far.
void SimulationTraceLog::OnEnable()
{
    if (!loggingEnabled)
        return;
    Ref<System::String> folder = get_TraceFolder();
    // Before the first WriteFile there may be no folder, and then there is nothing to list or
    // delete.
    if (!System::IO::Directory::Exists(folder))
        return;
    // Files directly in the folder only: a link is removed as the entry it is, never followed.
    Ref<System::Array<System::String>> files = System::IO::Directory::GetFiles(
        folder, System::String::FromUtf8(kFilePattern), System::IO::SearchOption::TopDirectoryOnly);
    for (const Ref<System::String>& path : *files)
        if (IsTraceFileName(System::IO::Path::GetFileName(path)->ToUtf8()))
            System::IO::File::Delete(path);
}

// Works whatever loggingEnabled says. The number starts at 0, so the first call moves on to file
// 1.
void SimulationTraceLog::StartNewFile()
{
    ++fileIndex;
    Buffer()->Clear();
}

// A second call under the same number replaces the file with the earlier lines plus the newer
// ones, since the buffer was not cleared.
void SimulationTraceLog::WriteFile()
{
    if (!loggingEnabled)
        return;
    System::IO::Directory::CreateDirectory(get_TraceFolder());
    System::IO::File::WriteAllText(get_CurrentFilePath(), Buffer()->ToString());
}

Ref<QuarnEngine::GameObject> SimulationTraceLog::FindAncestor(Ref<QuarnEngine::GameObject> gameObject,
                                                            Ref<GameObjectMatch> match)
{
    if (!gameObject || !match)
        ScriptRuntime::ThrowNullReference();
    for (Ref<QuarnEngine::Transform> at = gameObject->get_transform(); at; at = at->get_parent())
    {
        Ref<QuarnEngine::GameObject> candidate = at->get_gameObject();
        if (match->Invoke(candidate))
            return candidate;
    }
    return Ref<QuarnEngine::GameObject>();
}

// Caller() reads the innermost recorded frame, so neither this method nor the Log overloads may
// open a script frame of their own: the trace would then name the logger instead of its caller.
// Both null checks come before any text is built, so a failed call leaves the buffer as it was.
void SimulationTraceLog::AppendLine(Ref<QuarnEngine::Object> owner, Ref<System::String> message, const std::string& values)
{
    using namespace SimulationTraceLogCpp;
    Ref<SimulationStepper> stepper = SimulationStepper::get_Instance();
    if (!stepper || !owner)
        ScriptRuntime::ThrowNullReference();
    // A null message becomes empty text, which keeps the value columns in place.
    std::string line = Number(stepper->get_SimulatedTime()) + kTimeSeparator + owner->get_name()->ToUtf8() +
                       kCallerSeparator + Caller() + kMessageSeparator + (message ? message->ToUtf8() : std::string());
    line += values;
    line += kLineBreak;
    Buffer()->Append(System::String::FromUtf8(line));
}

// As in the other overloads, the flag is tested before any formatting, so a disabled log costs
// little and does not notice a null owner.
void SimulationTraceLog::Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, float a, QuarnEngine::Vector2 b)
{
    if (loggingEnabled)
        AppendLine(owner, message, SimulationTraceLogCpp::Values({a, b.x, b.y}));
}

void SimulationTraceLog::Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, QuarnEngine::Vector2 a,
                             QuarnEngine::Vector2 b)
{
    if (loggingEnabled)
        AppendLine(owner, message, SimulationTraceLogCpp::Values({a.x, a.y, b.x, b.y}));
}

void SimulationTraceLog::Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, Ref<System::Object> value)
{
    if (loggingEnabled)
        AppendLine(owner, message, SimulationTraceLogCpp::Text(ScriptRuntime::FormatValueToUtf8(value.Get(), "")));
}

void SimulationTraceLog::Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, QuarnEngine::Vector2 a)
{
    if (loggingEnabled)
        AppendLine(owner, message, SimulationTraceLogCpp::Values({a.x, a.y}));
}

void SimulationTraceLog::Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, bool value)
{
    if (loggingEnabled)
        AppendLine(owner, message, SimulationTraceLogCpp::Text(value ? "True" : "False"));
}

void SimulationTraceLog::Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, float a)
{
    if (loggingEnabled)
        AppendLine(owner, message, SimulationTraceLogCpp::Values({a}));
}

// Keeps whole numbers out of the float overload: 5 is written as "5", not "5.0000".
void SimulationTraceLog::Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, int32_t value)
{
    if (loggingEnabled)
        AppendLine(owner, message, SimulationTraceLogCpp::Text(std::to_string(value)));
}
} // namespace Brenvik
