/*
 * Serves sample requests and position moves of a clip by calling into its script object. Each
 * function gets the script wrapper, invokes the generated proxy and lets Succeeded log an
 * exception and turn it into a bool. Reading also borrows a shared script array under the clip
 * mutex and copies each part into the caller's native buffer.
 */
#include "Modules/Audio/Public/AudioClipScriptCallbacks.h"

#include "Modules/Audio/Generated/AudioScriptingClasses.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/ScriptSampleBuffers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <algorithm>
#include <cstring>

namespace AudioClipScriptCallbacksCpp
{
// Logs what escaped the script; true when nothing did.
bool Succeeded(ScriptingExceptionPtr exception, const AudioClip& clip)
{
    if (exception == nullptr)
        return true;
    ScriptingLogException(exception, clip.GetInstanceID(), nullptr, true);
    return false;
}
} // namespace AudioClipScriptCallbacksCpp

bool ReadClipSamplesFromScript(AudioClip& clip, ScriptSampleBuffers& buffers, float* out, int32_t count)
{
    using namespace AudioClipScriptCallbacksCpp;
    using Proxy = Scripting::QuarnEngine::AudioClipProxy;
    if (count <= 0)
        return true;
    // Silence goes in first, so an early return, a missing array or a throwing part needs no
    // clean-up of its own.
    std::fill(out, out + count, 0.0f);
    const ScriptingObjectPtr script = GetOrCreateScriptingWrapper(&clip);
    // Held over the whole loop, script calls included, because the array is shared and its
    // contents must last until they are copied out.
    Mutex::AutoLock lock(buffers.GetClipMutex());
    const int32_t partLength = buffers.GetClipBufferLength();
    if (script == nullptr || partLength <= 0)
        return false;
    bool complete = true;
    // With a part length of 4 and a count of 10, the script is asked for 4, 4 and then 2 samples.
    for (int32_t done = 0; done < count; done += partLength)
    {
        const int32_t length = std::min(partLength, count - done);
        ScriptingArrayPtr array = buffers.GetClipBuffer(length);
        if (array == nullptr)
        {
            complete = false;
            break;
        }
        auto* data = static_cast<float*>(ScriptingArrayGetElementAddress(array, sizeof(float), 0));
        // A reader that leaves samples alone hands back silence, never an earlier request's samples.
        std::fill(data, data + length, 0.0f);
        ScriptingExceptionPtr exception = nullptr;
        Proxy::InvokePCMReaderCallback_Internal(script, array, &exception);
        // A throwing part keeps its zeros in out, and the loop still asks for the parts after it.
        if (Succeeded(exception, clip))
            std::memcpy(out + done, data, static_cast<size_t>(length) * sizeof(float));
        else
            complete = false;
    }
    buffers.RestoreClipBuffer();
    return complete;
}

// Also returns false when the clip has no script object.
bool SetClipPositionFromScript(AudioClip& clip, int32_t position)
{
    const ScriptingObjectPtr script = GetOrCreateScriptingWrapper(&clip);
    if (script == nullptr)
        return false;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QuarnEngine::AudioClipProxy::InvokePCMSetPositionCallback_Internal(script, position, &exception);
    return AudioClipScriptCallbacksCpp::Succeeded(exception, clip);
}
