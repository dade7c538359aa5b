#pragma once
// VLD_UpdateRegistry: the same two queues for canvas elements, emptied when the canvases are about to
// render (its handler joins the canvas's will-render call when the instance is made, for good). The
// package's canvas text uses the UI package's rebuild registry instead, so only the sub-mesh objects'
// unregistration reaches this one. Main thread.
#include "ScriptAPI/UI/ICanvasElement.h"

#include "Packages/Veldtype/components/VLD_RebuildQueues.h"

#include <cstdint>

namespace Veldtype
{
class VLD_UpdateRegistry final : public System::Object
{
    SCRIPT_CLASS(VLD_UpdateRegistry, System::Object)

public:
    void Ctor();
    static ScriptRuntime::Ref<VLD_UpdateRegistry> get_instance();

    // Keyed by the element's engine instance id: an element that is no engine object raises the
    // null-reference error.
    static bool RegisterCanvasElementForLayoutRebuild(ScriptRuntime::Ref<QuarnEngine::UI::ICanvasElement> element);
    static bool RegisterCanvasElementForGraphicRebuild(ScriptRuntime::Ref<QuarnEngine::UI::ICanvasElement> element);
    static void UnRegisterCanvasElementForRebuild(ScriptRuntime::Ref<QuarnEngine::UI::ICanvasElement> element);
    void PerformUpdateForCanvasRendererObjects();
    // Writes one line to the log.
    void PerformUpdateForMeshRendererObjects();

    SCRIPT_HIDDEN static constexpr const char* kMeshRendererUpdateLine = "Performing update of the 3D text objects.";

private:
    SCRIPT_HIDDEN VLD_RebuildQueues<QuarnEngine::UI::ICanvasElement> m_queues;
    static inline ScriptRuntime::Ref<VLD_UpdateRegistry> s_instance;
};
} // namespace Veldtype
