#pragma once
// Images, the root domain and threads of the runtime access layer.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

ScriptingImagePtr ScriptingGetCorlib();
int32_t ScriptingImageGetClassCount(ScriptingImagePtr image);
ScriptingClassPtr ScriptingImageGetClass(ScriptingImagePtr image, int32_t index);
const char* ScriptingImageGetName(ScriptingImagePtr image); // without extension
ScriptingDomainPtr ScriptingGetRootDomain();
// Opens an assembly by file name in the domain; null when absent.
ScriptingAssemblyPtr ScriptingDomainOpenAssembly(ScriptingDomainPtr domain, const char* fileName);
ScriptingImagePtr ScriptingAssemblyGetImage(ScriptingAssemblyPtr assembly);

// Attaches the calling thread to the runtime (once; later calls return the same record).
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
// True when the runtime has a record of the calling thread (the main thread always has one).
bool ScriptingThreadIsAttached();

// Opened by engine threads around code that calls script code or creates managed objects: attaches
// a thread other than the main thread on first use (it stays attached; nothing detaches it). When
// the outermost scope of an engine thread closes, that thread is at a safe point: the objects the
// runtime kept alive for its calls are released there. Stack object, one thread.
class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(ScriptingDomainPtr domain);
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;
};
