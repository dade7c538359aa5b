/*
 * Answers questions about the command line by scanning the kept argument array on each call; only
 * the mode flags are worked out once, while parsing. IsOption decides where an option starts and
 * IsValue where its values end, and the lookups share them so that they agree on the boundaries.
 * ParseCommandLineOptions itself uses those public lookups, so the array has to be stored before
 * anything is asked of it. IsHeadless and IsInteractiveSession combine the flags when called, and
 * IsHeadless falls back to the boot configuration.
 */
#include "Runtime/Bootstrap/Argv.h"

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/LogSink/StackTraceLogType.h"
#include "Runtime/Utilities/WordCompare.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace ArgvState
{
int32_t s_Argc = 0;
const char* const* s_Argv = nullptr;
// Atomic because the platform layer may change it while other threads read it.
std::atomic<bool> s_IsBatchmode{false};
bool s_IsHeadless = false;
bool s_IsNoGraphics = false;
bool s_IsRunningTests = false;
bool s_IsAutomated = false;

// Names of the log types in LogType order: the values "forceFullStacktrace" accepts.
constexpr const char* kLogTypeNames[kLogTypeCount] = {"Error", "Assert", "Warning", "Log", "Exception", "Debug"};

bool IsOption(const char* argument, const char* name)
{
    // The dash is checked first, so argument + 1 stays inside the string even for an empty
    // argument; a lone dash leaves the empty name to compare.
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

// An empty argument, or "-" followed by anything but a digit or the end, ends an option's values.
bool IsValue(const char* argument)
{
    if (argument == nullptr || argument[0] == '\0')
        return false;
    if (argument[0] != '-')
        return true;
    // Readable because a dash came before it: for a lone dash this is the terminator.
    const char next = argument[1];
    return next == '\0' || (next >= '0' && next <= '9');
}

void ForceStackTraceFromOption()
{
    // Exact, case-sensitive names: "full" forces nothing.
    const core::string kind = GetFirstValueForARGV("stackTraceLogType");
    if (kind == "None")
        ForceStackTraceLogTypeAll(StackTraceLogType::None);
    else if (kind == "ScriptOnly")
        ForceStackTraceLogTypeAll(StackTraceLogType::ScriptOnly);
    else if (kind == "Full")
        ForceStackTraceLogTypeAll(StackTraceLogType::Full);
}

void ForceFullStackTracesFromOption()
{
    const dynamic_array<core::string> values = GetValuesForARGV("forceFullStacktrace");
    for (const core::string& value : values)
    {
        for (int type = 0; type < kLogTypeCount; ++type)
        {
            if (value == kLogTypeNames[type])
            {
                ForceStackTraceLogType(static_cast<LogType>(type), StackTraceLogType::Full);
                break;
            }
        }
    }
}
} // namespace ArgvState

void ParseCommandLineOptions(int argc, const char* const* argv)
{
    using namespace ArgvState;
    // A negative count or a null array becomes zero arguments; the lookups are bounded by this
    // count, so they never touch the null pointer.
    s_Argc = (argv != nullptr && argc > 0) ? argc : 0;
    s_Argv = s_Argc > 0 ? argv : nullptr;

    s_IsBatchmode.store(HasARGV("batchmode"), std::memory_order_relaxed);
    s_IsHeadless = HasARGV("headless");
    s_IsNoGraphics = HasARGV("nographics");
    s_IsRunningTests = HasARGV("runTests") || HasARGV("runEditorTests") || HasARGV("runNativeTests");
    s_IsAutomated = HasARGV("automated");

    // The kind for all log types goes first so that the named types can override it: None followed
    // by forcing Warning leaves only Warning at Full. Neither step undoes a force from an earlier
    // parse.
    if (HasARGV("stackTraceLogType"))
        ForceStackTraceFromOption();
    if (HasARGV("forceFullStacktrace"))
        ForceFullStackTracesFromOption();
}

bool HasARGV(const char* name)
{
    using namespace ArgvState;
    if (name == nullptr)
        return false;
    for (int32_t i = 0; i < s_Argc; ++i)
    {
        if (IsOption(s_Argv[i], name))
            return true;
    }
    return false;
}

dynamic_array<core::string> GetValuesForARGV(const char* name)
{
    using namespace ArgvState;
    dynamic_array<core::string> values(kMemString);
    if (name == nullptr)
        return values;
    values.reserve(static_cast<size_t>(s_Argc));
    int32_t i = 0;
    while (i < s_Argc && !IsOption(s_Argv[i], name))
        ++i;
    // The first ++i steps over the option. When it was absent, i is already s_Argc and the loop
    // ends at once.
    for (++i; i < s_Argc && IsValue(s_Argv[i]); ++i)
        values.push_back(core::string(s_Argv[i], kMemString));
    return values;
}

std::vector<dynamic_array<core::string>> GetValuesForEveryARGV(const char* name)
{
    using namespace ArgvState;
    std::vector<dynamic_array<core::string>> occurrences;
    if (name == nullptr)
        return occurrences;
    for (int32_t i = 0; i < s_Argc; ++i)
    {
        if (!IsOption(s_Argv[i], name))
            continue;
        // Added before looking for values, so an occurrence without any still yields an empty
        // entry.
        dynamic_array<core::string>& values = occurrences.emplace_back(kMemString);
        for (int32_t v = i + 1; v < s_Argc && IsValue(s_Argv[v]); ++v)
            values.push_back(core::string(s_Argv[v], kMemString));
    }
    return occurrences;
}

core::string GetFirstValueForARGV(const char* name)
{
    using namespace ArgvState;
    if (name == nullptr)
        return core::string(kMemString);
    int32_t i = 0;
    while (i < s_Argc && !IsOption(s_Argv[i], name))
        ++i;
    // The bound covers both an absent option (i equals s_Argc) and one given last.
    if (i + 1 < s_Argc && IsValue(s_Argv[i + 1]))
        return core::string(s_Argv[i + 1], kMemString);
    return core::string(kMemString);
}

bool IsBatchmode()
{
    return ArgvState::s_IsBatchmode.load(std::memory_order_relaxed);
}

void SetIsBatchmode(bool batchmode)
{
    ArgvState::s_IsBatchmode.store(batchmode, std::memory_order_relaxed);
}

bool IsHeadless()
{
    using namespace ArgvState;
    // Batch mode is read on each call, so a later SetIsBatchmode changes the answer.
    if (s_IsHeadless || (IsBatchmode() && s_IsNoGraphics))
        return true;
    return BootConfig::HasGlobalKey("headless");
}

bool IsInteractiveSession()
{
    using namespace ArgvState;
    return !IsBatchmode() && !s_IsAutomated && !s_IsRunningTests;
}

bool IsNullGraphicsRequested()
{
    return false;
}

bool IsNullAudioRequested()
{
    return false;
}
