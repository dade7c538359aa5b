#pragma once
// What the request and handler classes share about the native object in their nativeHandle field:
// releasing it once, and releasing it from a finaliser, which may not throw.
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>

namespace QuarnEngine::Networking::NativeHandles
{
// Calls release (the native that drops the object's reference) when the handle is set, then clears it.
template <class Release> void ReleaseOnce(System::Object* self, void*& handle, Release& release)
{
    if (handle == nullptr)
        return;
    release(self);
    handle = nullptr;
}

// Runs the finaliser's releases, logging what they raise instead of raising it.
template <class Releases> void ReleaseFromFinaliser(const char* what, Releases&& releases)
{
    try
    {
        releases();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        const std::string message =
            std::string(what) + " could not be released: " + exception.Get()->ToString()->ToUtf8();
        ErrorString(message.c_str());
    }
}
} // namespace QuarnEngine::Networking::NativeHandles
