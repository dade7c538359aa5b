#pragma once
// The record behind every generated type proxy: one static object per script type that native code
// marshals. At each load of the script assemblies the proxy looks its class up (silently: a missing
// class leaves it empty), pins a zero-length array of it under a strong GC handle and resolves the
// script fields it names; at each unload it lets all of that go. The generated units keep the
// records in static storage (constant-initialised, so nothing runs at program load) and register
// them with the managed proxy registry. Main thread.
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// A script field whose offset native code reads directly.
struct ScriptingProxyField
{
    int32_t offset = -1;                  // byte offset inside a script object; -1 while unresolved
    const char* name = nullptr;           // display name, fixed
    ScriptingFieldPtr field = nullptr;    // null while unresolved
    const char* scriptName = nullptr;     // the field looked up ("m_CachedPtr")
};

struct ScriptingTypeProxy
{
    ScriptingClassPtr klass = nullptr;    // null until resolved, and when the lookup found nothing
    ScriptingGCHandle array;              // empty, or strong on a zero-length array of the class
    const char* registeredName = nullptr; // "::Scripting::QuarnEngine::TransformProxy"
    // The lookup key: a nested type is looked up by the empty namespace and its bare name.
    const char* assembly = nullptr;
    const char* nameSpace = nullptr;
    const char* className = nullptr;
    int32_t elementSize = 0; // passed with the array; the runtime ignores it
    ScriptingProxyField* fields = nullptr;
    int32_t fieldCount = 0;
};

// A proxy resolved again without a release in between lets its earlier array go first.
void ResolveScriptingTypeProxy(ScriptingTypeProxy& proxy);
void ReleaseScriptingTypeProxy(ScriptingTypeProxy& proxy);
