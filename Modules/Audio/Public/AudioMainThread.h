#pragma once
// The audio objects' main-thread rule: sounds, handles and channels are changed on the main thread
// only, where the kit raises its channel callbacks. Called off it, an operation reports
// "Function <signature> may only be called from main thread!" as an error and then stops the
// program as a failed assertion.
//
// Threads: any (that is what it checks).

#include "Runtime/ThreadPrimitives/CurrentThread.h"

// The report and the stop, out of line: the test itself runs inline in every checked operation.
[[gnu::cold]] void ReportAudioCallOffMainThread(const char* signature);

// Nothing on the main thread; elsewhere the report and the stop.
inline void AssertAudioMainThread(const char* signature)
{
    if (!CurrentThread::IsMainThread())
        ReportAudioCallOffMainThread(signature);
}

// The operation's full signature, as the compiler writes it.
#define QUARN_AUDIO_ASSERT_MAIN_THREAD() AssertAudioMainThread(__PRETTY_FUNCTION__)
