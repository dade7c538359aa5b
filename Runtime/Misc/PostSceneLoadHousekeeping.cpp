#include "Runtime/Misc/PostSceneLoadHousekeeping.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

void PostSceneLoadHousekeeping()
{
    GetGlobalCallbacks().sceneLoadFinished.Invoke();
    // The new scene reports its own problems again, even those an earlier scene already had.
    ClearReportedOnceEntries();
    // The temporaries of the scene before are not kept for the new one.
    if (RenderBufferManager* buffers = GetRenderBufferManager())
        buffers->GarbageCollect(0);
    if (ScriptRuntime::IsInitialized())
        ScriptingGCCollect();
    if (DelayedCallManager* delayed = GetDelayedCallManagerIfExists())
        delayed->Update(DelayedCallManager::kDelayedAfterSceneLoad);
}
