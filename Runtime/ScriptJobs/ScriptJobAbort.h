#pragma once
// Leaving a natively compiled job that failed. Before the job runner calls a compiled function it
// saves its execution context in the abort context of the thread's index slot; compiled code that
// throws calls ReportJobCompilerException, which logs the exception and jumps back to that context,
// so the runner goes on as if the job had finished. Nested runs on one thread (a job that runs
// another) save and restore the enclosing run's context in their scope. Threads: every function
// acts on the calling thread's word and slot.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/Internal/JobThreadState.h"

#include <csetjmp>
#include <cstdint>

// One saved context per thread-index slot. A context is a jmp_buf (200 bytes with glibc on x86-64),
// so the block is sized from it rather than fixed.
constexpr int kJobAbortContextCount = JobThreadState::kThreadIndexSlotCount;

// The abort context of a slot (0 .. kJobAbortContextCount - 1).
jmp_buf& GetJobAbortContext(uint32_t slot);

// The jump skips every frame between the runner and the failure without running destructors: the
// runner holds no object with a destructor between saving the context and the call, and compiled
// functions are plain C functions.
//
// A scope of one script job run, on the stack of the runner.
struct JobAbortScope
{
    uint32_t previousWord = 0; // the thread word to restore; 0 when the scope took the slot
    uint32_t word = 0;         // the word in force during the scope
    jmp_buf enclosingContext;  // the abort context of an enclosing compiled run, restored on leave
};

// Makes the calling thread own a slot (taking one from the pool when it has none) and sets modeBit
// (kThreadIndexCompiledJobMode or kThreadIndexScriptJobMode) in its word. False when no slot is
// free: then nothing changed and the scope must not be left.
bool EnterJobAbortScope(JobAbortScope& scope, uint32_t modeBit);
// Restores the thread word and the enclosing run's abort context; gives back a slot the scope took.
void LeaveJobAbortScope(JobAbortScope& scope);

// The slot of a thread word.
inline uint32_t GetJobAbortSlot(uint32_t word)
{
    return word & JobThreadState::kThreadIndexSlotMask;
}

// Called by compiled jobs that throw: logs "<type>: <message>" with a note on the compiler's limited
// exception support as an exception entry, then leaves the job through the thread's abort context.
// Outside a compiled run (no compiled-mode bit in the thread word) it logs that there is nothing to
// return to, and returns.
extern "C" void ReportJobCompilerException(const char* exceptionTypeName, const char* message);
// The text ReportJobCompilerException logs.
core::string FormatJobCompilerException(const char* exceptionTypeName, const char* message);
