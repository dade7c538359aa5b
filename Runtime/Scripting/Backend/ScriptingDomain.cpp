#include "Runtime/Scripting/Backend/ScriptingDomain.h"

#include "Runtime/Threads/Thread.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace ScriptingDomainCpp
{
// Attach scopes open on the calling thread.
thread_local int32_t t_AttachScopeDepth = 0;
} // namespace ScriptingDomainCpp

ScriptingImagePtr ScriptingGetCorlib()
{
    return ScriptRuntime::GetCorlib();
}

int32_t ScriptingImageGetClassCount(ScriptingImagePtr image)
{
    return image->GetClassCount();
}

ScriptingClassPtr ScriptingImageGetClass(ScriptingImagePtr image, int32_t index)
{
    return image->GetClass(index);
}

const char* ScriptingImageGetName(ScriptingImagePtr image)
{
    return image->GetName();
}

ScriptingDomainPtr ScriptingGetRootDomain()
{
    return ScriptRuntime::GetRootDomain();
}

ScriptingAssemblyPtr ScriptingDomainOpenAssembly(ScriptingDomainPtr domain, const char* fileName)
{
    // One domain exists; assemblies are the modules that registered themselves at start-up.
    if (domain == nullptr || fileName == nullptr || fileName[0] == '\0')
        return nullptr;
    return ScriptRuntime::FindImage(fileName);
}

ScriptingImagePtr ScriptingAssemblyGetImage(ScriptingAssemblyPtr assembly)
{
    return assembly;
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain)
{
    return ScriptRuntime::AttachCurrentThread();
}

bool ScriptingThreadIsAttached()
{
    return ScriptRuntime::IsCurrentThreadAttached();
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope(ScriptingDomainPtr domain)
{
    ++ScriptingDomainCpp::t_AttachScopeDepth;
    if (!Thread::CurrentThreadIsMainThread() && !ScriptingThreadIsAttached())
        ScriptingThreadAttach(domain);
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    // The main thread reaches its safe points at the end of the frame; an engine thread has none but
    // the end of its outermost scope, where nothing of the scope's calls is read any more.
    if (--ScriptingDomainCpp::t_AttachScopeDepth == 0 && !Thread::CurrentThreadIsMainThread())
        ScriptRuntime::DrainDeferredReleases();
}
