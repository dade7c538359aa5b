#pragma once
// VLD_UpdateManager: the rebuild queues of texts that are no canvas elements (the 3D text). A text
// queues itself once per queue (its instance id stays in the queue's map until the queue is cleared);
// the first camera's pre-cull callback of a frame rebuilds the layout queue at the pre-layout stage,
// then the graphic queue at the pre-render stage, and empties both, so later cameras find nothing. A
// text queued while its queue runs joins the same pass. One instance, made on first use and kept with
// its camera handler for the life of the process. Main thread.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/Camera.h"

#include "Packages/Veldtype/components/VLD_RebuildQueues.h"

#include <cstdint>

namespace Veldtype
{
class VLD_UpdateManager final : public System::Object
{
    SCRIPT_CLASS(VLD_UpdateManager, System::Object)

public:
    void Ctor();
    static ScriptRuntime::Ref<VLD_UpdateManager> get_instance();

    // False when the text is already queued; a null text raises the null-reference error.
    static bool RegisterTextObjectForLayoutRebuild(ScriptRuntime::Ref<VLD_Text> element);
    static bool RegisterTextObjectForGraphicRebuild(ScriptRuntime::Ref<VLD_Text> element);
    // Out of both queues; a text not queued changes nothing.
    static void UnRegisterTextElementForRebuild(ScriptRuntime::Ref<VLD_Text> element);
    // The camera is not read.
    void OnCameraPreCull(ScriptRuntime::Ref<QuarnEngine::Camera> cam);
    void DoRebuilds();

    // Runs at each pre-cull before the queues (the 3D texts' scale check).
    SCRIPT_HIDDEN static void SetBeforeRebuilds(void (*step)()) { s_beforeRebuilds = step; }
    SCRIPT_HIDDEN int32_t LayoutQueueCount() { return m_queues.Count(VLD_RebuildQueues<VLD_Text>::Queue::Layout); }
    SCRIPT_HIDDEN int32_t GraphicQueueCount() { return m_queues.Count(VLD_RebuildQueues<VLD_Text>::Queue::Graphic); }

private:
    SCRIPT_HIDDEN VLD_RebuildQueues<VLD_Text> m_queues;
    static inline ScriptRuntime::Ref<VLD_UpdateManager> s_instance;
    SCRIPT_HIDDEN static inline void (*s_beforeRebuilds)() = nullptr;
};
} // namespace Veldtype
