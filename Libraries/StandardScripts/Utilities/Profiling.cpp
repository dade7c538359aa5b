/*
 * Times a block and logs its duration through one stopwatch that is made on first use and then
 * reused. LogTime starts a scope and hands it out; Dispose ends it through Stop, which formats the
 * label with the milliseconds. Misuse, such as starting twice or stopping while idle, gives a
 * warning and leaves the stopwatch as it was.
 */
#include "Libraries/StandardScripts/Utilities/Profiling.h"

#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void LogTimeOnDispose::Start(Ref<System::String> text)
{
    // The placeholder that receives the milliseconds, and what a label without it gets appended.
    if (text.IsNull() || text->IndexOf(SCRIPT_STR("{0}").Get()) < 0)
        text = System::String::Concat(text.Get(), SCRIPT_STR(" ({0} ms)").Get());
    // Stored before the running check, so a second start changes the label under which the running
    // measurement is logged.
    label = text;
    if (!watch.IsNull() && watch->get_IsRunning())
    {
        QuarnEngine::Debug::LogWarning(System::String::Concat(
            SCRIPT_STR("A timing scope was started again while it was timing: ").Get(), label.Get()));
        return;
    }
    if (watch.IsNull())
        watch = ScriptRuntime::New<System::Diagnostics::Stopwatch>();
    else
        watch->Reset();
    watch->Start();
}

void LogTimeOnDispose::Stop()
{
    if (!watch->get_IsRunning())
    {
        QuarnEngine::Debug::LogWarning(System::String::Concat(
            SCRIPT_STR("A timing scope was stopped while it was not timing: ").Get(), label.Get()));
        return;
    }
    // Stopped before the message is built, so formatting and logging are not measured.
    watch->Stop();
    Ref<System::Array<System::Object>> arguments = System::Array<System::Object>::New(1);
    (*arguments)[0] = ScriptRuntime::Box(watch->get_ElapsedMilliseconds());
    // The label "Load" was stored as "Load ({0} ms)" and logs "Load (12 ms)" after 12
    // milliseconds.
    QuarnEngine::Debug::Log(ScriptRuntime::FormatComposite(label.Get(), arguments.Get()));
}

void LogTimeOnDispose::Restart()
{
    if (watch.IsNull())
        watch = ScriptRuntime::New<System::Diagnostics::Stopwatch>();
    else
        watch->Reset();
}

void LogTimeOnDispose::Dispose()
{
    if (watch->get_IsRunning())
        Stop();
}

ProfileScope Profiling::Begin(Ref<System::String> sampleName)
{
    return ProfileScope{};
}

ProfileScope Profiling::Begin()
{
    return ProfileScope{};
}

LogTimeOnDispose Profiling::LogTime(Ref<System::String> label)
{
    LogTimeOnDispose scope;
    scope.Start(label);
    // The returned copy shares the stopwatch; once one copy is disposed, disposing another logs
    // nothing.
    return scope;
}
} // namespace Ostrevan
