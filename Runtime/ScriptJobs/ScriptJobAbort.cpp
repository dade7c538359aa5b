/*
 * Lets a natively compiled job that reports an exception be left by a long jump to its runner.
 * Entering a scope marks the thread's index word with a mode and, in a nested run, keeps the outer
 * run's state in the scope; leaving puts it back. The report function logs first, then uses the
 * word to find the slot's saved context.
 */
#include "Runtime/ScriptJobs/ScriptJobAbort.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Logging/LogType.h"

#include <cstring>

namespace ScriptJobAbortCpp
{
jmp_buf s_AbortContexts[kJobAbortContextCount];

// Every object with a destructor lives and dies here, before the jump.
void LogJobCompilerException(const char* exceptionTypeName, const char* message)
{
    const core::string text = FormatJobCompilerException(exceptionTypeName, message);
    LogEntry entry;
    // The entry only receives a pointer, so text has to live until the report call returns.
    entry.message = text.c_str();
    entry.file = "";
    entry.line = -1;
    entry.column = -1;
    entry.mode = kLogStackTraceGiven | kLogNoStackTrace | kLogScriptingException | kLogScriptingError;
    ReportLogEntry(entry);
}
} // namespace ScriptJobAbortCpp

jmp_buf& GetJobAbortContext(uint32_t slot)
{
    return ScriptJobAbortCpp::s_AbortContexts[slot];
}

bool EnterJobAbortScope(JobAbortScope& scope, uint32_t modeBit)
{
    using namespace JobThreadState;
    const uint32_t current = GetThreadIndexWord();
    if ((current & kThreadIndexMarker) != 0)
    {
        // A nested run shares the thread's slot, and its own setjmp would overwrite the context
        // the outer compiled job still needs.
        if ((current & kThreadIndexCompiledJobMode) != 0)
            std::memcpy(scope.enclosingContext, GetJobAbortContext(GetJobAbortSlot(current)), sizeof(jmp_buf));
        scope.previousWord = current;
        // Only slot and marker are carried over. The new mode replaces the outer one, so a nested
        // run without the compiled-job bit cannot jump to the outer run's context.
        scope.word = modeBit | GetJobAbortSlot(current) | kThreadIndexMarker;
        SetThreadIndexWord(scope.word);
        return true;
    }
    // On failure the scope is not filled in, so LeaveJobAbortScope must not be called for it.
    if (!AcquireThreadIndex())
        return false;
    // Zero lacks the marker, which tells LeaveJobAbortScope that this scope acquired the index and
    // must release it.
    scope.previousWord = 0;
    scope.word = modeBit | GetThreadIndexWord();
    SetThreadIndexWord(scope.word);
    return true;
}

void LeaveJobAbortScope(JobAbortScope& scope)
{
    using namespace JobThreadState;
    if ((scope.previousWord & kThreadIndexMarker) == 0)
    {
        ReleaseThreadIndex();
        return;
    }
    if ((scope.previousWord & kThreadIndexCompiledJobMode) != 0)
        std::memcpy(GetJobAbortContext(GetJobAbortSlot(scope.previousWord)), scope.enclosingContext, sizeof(jmp_buf));
    SetThreadIndexWord(scope.previousWord);
}

core::string FormatJobCompilerException(const char* exceptionTypeName, const char* message)
{
    core::string text =
        Format("%s: %s\n", exceptionTypeName != nullptr ? exceptionTypeName : "", message != nullptr ? message : "");
    text += "This exception was thrown from a job compiled by the native job compiler, whose exception support is "
            "limited. Turn the native job compiler off in the editor's Jobs menu to see the full exception and its "
            "stack trace.";
    return text;
}

extern "C" void ReportJobCompilerException(const char* exceptionTypeName, const char* message)
{
    ScriptJobAbortCpp::LogJobCompilerException(exceptionTypeName, message);
    const uint32_t word = JobThreadState::GetThreadIndexWord();
    // No runner saved a context to return to: jumping would land anywhere.
    QUARN_FAIL_RETURN_VOID_IF(
        (word & JobThreadState::kThreadIndexCompiledJobMode) == 0,
        "A natively compiled job reported an exception outside a compiled job run; it cannot be left");
    // The runner's setjmp returns a second time, now with 1 instead of 0. The frames between are
    // dropped without running destructors, and the function that called setjmp must still be
    // active.
    longjmp(GetJobAbortContext(GetJobAbortSlot(word)), 1);
}
