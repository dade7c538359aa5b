#pragma once
// The script float arrays through which the kit's mixing callbacks hand samples to scripts: one for
// script filters (a DSP buffer at the software format's largest channel count) and one for script
// reads of clips (4096 samples). Each has its own recursive mutex, held by a callback for its whole
// exchange with the script; Allocate takes both, filter first, so a reallocation waits for a read.
// The audio manager holds one holder for its life.
//
// Threads: construction, Allocate and destruction on the main thread; the getters on any thread
// attached to the script runtime, with the matching mutex held.
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstdint>

namespace AudioKit
{
class System;
}

class ScriptSampleBuffers
{
public:
    static constexpr int32_t kClipBufferLength = 4096;

    ScriptSampleBuffers();
    ~ScriptSampleBuffers();
    ScriptSampleBuffers(const ScriptSampleBuffers&) = delete;
    ScriptSampleBuffers& operator=(const ScriptSampleBuffers&) = delete;

    // Replaces both arrays by new ones sized from the kit system; nothing while audio is disabled,
    // without a kit system or while the script runtime has no float class.
    void Allocate();

    // The array with its visible length set to count (at most the allocated length); null without
    // one. The caller holds the matching mutex and gives the length back with the Restore call
    // before it unlocks, so the array is at its allocated length whenever nobody exchanges samples.
    ScriptingArrayPtr GetFilterBuffer(int32_t count);
    ScriptingArrayPtr GetClipBuffer(int32_t count);
    void RestoreFilterBuffer();
    void RestoreClipBuffer();

    int32_t GetFilterBufferLength() const { return m_FilterBufferLength; }
    int32_t GetClipBufferLength() const { return m_ClipBufferLength; }
    Mutex& GetFilterMutex() { return m_FilterMutex; }
    Mutex& GetClipMutex() { return m_ClipMutex; }

private:
    ScriptingGCHandle m_ClipBuffer;
    int32_t m_ClipBufferLength = 0;
    ScriptingGCHandle m_FilterBuffer;
    int32_t m_FilterBufferLength = 0;
    Mutex m_FilterMutex;
    Mutex m_ClipMutex;
};
