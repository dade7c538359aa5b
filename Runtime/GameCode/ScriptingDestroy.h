#pragma once
// Destroying engine objects from script code: Object.Destroy (delayed, through the delayed calls,
// so the destroy rules apply when it is due) and Object.DestroyImmediate. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class Object;

// True for null; false, with "Destroying object \"<name>\" is not allowed at this time." logged
// against the object, for objects the engine keeps for itself (hide flag 64).
bool IsDestroyAllowedNow(Object* object);

namespace Scripting
{
// Object.Destroy(object, t). With t <= 0 what the object does each frame stops at once: a
// behaviour is disabled; for a game object every behaviour on it and on its direct children (one
// level only). Then, when IsDestroyAllowedNow allows, the destroy is queued for t seconds; even
// t <= 0 waits for the delayed calls' next pass. Nothing for an ID that names no live object.
void DestroyObjectFromScripting(int32_t instanceID, float t);
// Object.DestroyImmediate(object, allowDestroyingAssets): clears *exception, then destroys the
// object at once under the destroy rules when IsDestroyAllowedNow allows. The flag has no effect.
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exception);
} // namespace Scripting
