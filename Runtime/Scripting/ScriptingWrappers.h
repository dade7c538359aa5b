#pragma once
// The link between a native engine object and its script wrapper: the object's ScriptingGCHandle
// holds a strong handle on the wrapper, and the wrapper holds the native object's address in its
// first field. A link is never moved to another wrapper while the native object lives; it dies when
// the object registry unregisters the object (the wrapper's native pointer is then null).
//
// The wrapper lookups by instance ID and native type, message sending, destruction from scripts and
// the other scripting operations come with the scripting manager's class-ID table.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

#include <cstdint>

class Object;
class ScriptingGCHandle;

// The live wrapper of a link: the cached object of a strong handle, else the runtime's target of a
// set handle; null when there is none (or a weak target is gone).
ScriptingObjectPtr GetLiveScriptingWrapper(const ScriptingGCHandle& link);

// Links a new wrapper with the native object, under the object registry lock so that two threads
// racing link at most one wrapper. When the object already has a live wrapper both are left alone
// and that wrapper is returned; otherwise the wrapper gets the object's address and the object a
// strong handle on the wrapper, and the wrapper is returned. Any thread attached to the runtime.
ScriptingObjectPtr AttachScriptingWrapper(ScriptingObjectPtr wrapper, Object* nativeObject);

// The instance ID of the native object behind a wrapper; 0 for a null wrapper or a destroyed object.
int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
