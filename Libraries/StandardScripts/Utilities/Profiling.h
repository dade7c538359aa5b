#pragma once
// Scope values that game code opens around a block and closes on every way out of it (UsingScope does so
// for C++ scopes, exceptions included): ProfileScope, a named profiling sample that records nothing and
// only remembers that it was closed, and LogTimeOnDispose, which times the block with a stopwatch and logs
// the elapsed whole milliseconds when closed. A label without the "{0}" placeholder gets " ({0} ms)"
// appended. Copies of a LogTimeOnDispose share its stopwatch. The thread that made the value.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <exception>

namespace Ostrevan
{
struct ProfileScope
{
    SCRIPT_STRUCT(ProfileScope)

    bool ended = false;

    void Dispose()
    {
        if (!ended)
            ended = true;
    }
};

struct LogTimeOnDispose
{
    SCRIPT_STRUCT(LogTimeOnDispose)

    ScriptRuntime::Ref<System::Diagnostics::Stopwatch> watch;
    ScriptRuntime::Ref<System::String> label; // a format with one placeholder, for the milliseconds

    // Stores the label and starts timing from zero; while already timing, warns and goes on unchanged.
    void Start(ScriptRuntime::Ref<System::String> text);
    // Logs the label with the elapsed milliseconds; while not timing, warns instead. Never started:
    // NullReferenceException.
    void Stop();
    // A stopwatch stopped at zero.
    void Restart();
    // Stop while timing, so closing twice logs once.
    void Dispose();
};

class Profiling final : public System::Object
{
    SCRIPT_CLASS(Profiling, System::Object)

public:
    // The name is not kept.
    static ProfileScope Begin(ScriptRuntime::Ref<System::String> sampleName);
    static ProfileScope Begin();
    static LogTimeOnDispose LogTime(ScriptRuntime::Ref<System::String> label);
};

// Script code's using block in C++: disposes the value when the scope ends. When the scope is left by an
// exception, one that Dispose raises is dropped so the first goes on (C++ cannot carry two).
template <class T> class UsingScope
{
public:
    explicit UsingScope(T& value) : m_Value(value), m_Unwinding(std::uncaught_exceptions()) {}
    ~UsingScope() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_Unwinding)
        {
            m_Value.Dispose();
            return;
        }
        try
        {
            m_Value.Dispose();
        }
        catch (const ScriptRuntime::ManagedException&)
        {
        }
    }
    UsingScope(const UsingScope&) = delete;
    UsingScope& operator=(const UsingScope&) = delete;

private:
    T& m_Value;
    int m_Unwinding;
};
} // namespace Ostrevan
