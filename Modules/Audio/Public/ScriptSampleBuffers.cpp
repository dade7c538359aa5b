/*
 * Keeps two script float arrays, one for filters and one for clips, alive through strong handles
 * so that calls can reuse them. Allocate sizes them, the Get methods set the visible length of the
 * same array to the count asked for, and the Restore methods bring back the full length. The audio
 * manager creates the object on first request.
 */
#include "Modules/Audio/Public/ScriptSampleBuffers.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "StandIns/ScriptRuntime/Array.h"

#include <algorithm>

namespace ScriptSampleBuffersCpp
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/ScriptSampleBuffers";

void Replace(ScriptingGCHandle& handle, int32_t length, ScriptingClassPtr floatClass)
{
    handle.Release();
    handle.AcquireStrong(ScriptingArrayNew(floatClass, sizeof(float), length));
}

// Hands out the same array each time, so a later call with another count also changes the length
// seen through an earlier result. Null comes back when the handle resolves to nothing.
ScriptingArrayPtr Visible(const ScriptingGCHandle& handle, int32_t allocated, int32_t count)
{
    auto* array = static_cast<ScriptingArrayPtr>(handle.Resolve());
    if (array == nullptr)
        return nullptr;
    // The limit is the allocated length, not the current one, which an earlier call may have
    // shortened. With 4096 allocated, a count of 5000 gives 4096 and -1 gives 0.
    const int32_t length = std::clamp(count, 0, allocated);
    if (ScriptingArrayLengthNoNullCheck(array) != length)
        ScriptingArraySetVisibleLength(array, length);
    return array;
}
} // namespace ScriptSampleBuffersCpp

ScriptSampleBuffers::ScriptSampleBuffers()
{
    Allocate();
}

ScriptSampleBuffers::~ScriptSampleBuffers()
{
    // The filter mutex is locked before the clip mutex, here and in Allocate; taking them in
    // opposite orders could deadlock.
    Mutex::AutoLock filterLock(m_FilterMutex);
    Mutex::AutoLock clipLock(m_ClipMutex);
    m_FilterBuffer.Release();
    m_ClipBuffer.Release();
}

void ScriptSampleBuffers::Allocate()
{
    using ScriptSampleBuffersCpp::kSourceFile;
    AudioManager* manager = GetAudioManager();
    // Returning here leaves both handles and lengths as they were.
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetFMODSystem() == nullptr)
        return;
    const ScriptingClassPtr floatClass = GetCommonScriptingClasses().single;
    if (floatClass == nullptr)
        return;
    Mutex::AutoLock filterLock(m_FilterMutex);
    Mutex::AutoLock clipLock(m_ClipMutex);
    uint32_t bufferLength = 0;
    int32_t numBuffers = 0;
    int32_t outputChannels = 0;
    int32_t maxInputChannels = 0;
    AudioKit::System* system = manager->GetFMODSystem();
    QUARN_AUDIO_KIT_CHECK(system->getDSPBufferSize(&bufferLength, &numBuffers), kSourceFile, 41);
    QUARN_AUDIO_KIT_CHECK(
        system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr), kSourceFile,
        42);
    m_ClipBufferLength = kClipBufferLength;
    ScriptSampleBuffersCpp::Replace(m_ClipBuffer, m_ClipBufferLength, floatClass);
    // Room for one DSP buffer at the larger of the two channel counts: 1024 samples with 2 output
    // and 6 input channels make 6144 floats.
    m_FilterBufferLength = static_cast<int32_t>(bufferLength) * std::max(outputChannels, maxInputChannels);
    ScriptSampleBuffersCpp::Replace(m_FilterBuffer, m_FilterBufferLength, floatClass);
}

ScriptingArrayPtr ScriptSampleBuffers::GetFilterBuffer(int32_t count)
{
    return ScriptSampleBuffersCpp::Visible(m_FilterBuffer, m_FilterBufferLength, count);
}

ScriptingArrayPtr ScriptSampleBuffers::GetClipBuffer(int32_t count)
{
    return ScriptSampleBuffersCpp::Visible(m_ClipBuffer, m_ClipBufferLength, count);
}

void ScriptSampleBuffers::RestoreFilterBuffer()
{
    // Called for its effect on the visible length; the returned array is not needed.
    GetFilterBuffer(m_FilterBufferLength);
}

void ScriptSampleBuffers::RestoreClipBuffer()
{
    GetClipBuffer(m_ClipBufferLength);
}

ScriptSampleBuffers& AudioManager::GetScriptSampleBuffers()
{
    if (GetScriptSampleBuffersIfExists() == nullptr)
        SetScriptSampleBuffers(QUARN_NEW(ScriptSampleBuffers, kMemAudio));
    return *GetScriptSampleBuffersIfExists();
}
