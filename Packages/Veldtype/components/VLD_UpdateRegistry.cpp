/*
 * Forwards the static register and unregister calls for canvas elements to the queues of a single
 * registry, whose constructor ties running them to the canvas will-render event.
 */
#include "Packages/Veldtype/components/VLD_UpdateRegistry.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UIModule/Canvas.h"

namespace Veldtype
{
using QuarnEngine::UI::ICanvasElement;
using ScriptRuntime::Ref;
using RegistryQueue = VLD_RebuildQueues<ICanvasElement>::Queue;

void VLD_UpdateRegistry::Ctor()
{
    System::Object::Ctor();
    QuarnEngine::Canvas::add_willRenderCanvases(
        QuarnEngine::Canvas::WillRenderCanvases::Bind<&VLD_UpdateRegistry::PerformUpdateForCanvasRendererObjects>(this));
}

Ref<VLD_UpdateRegistry> VLD_UpdateRegistry::get_instance()
{
    if (s_instance.IsNull())
        s_instance = ScriptRuntime::New<VLD_UpdateRegistry>();
    return s_instance;
}

bool VLD_UpdateRegistry::RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
{
    return get_instance()->m_queues.Register(RegistryQueue::Layout, element);
}

bool VLD_UpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
{
    return get_instance()->m_queues.Register(RegistryQueue::Graphic, element);
}

void VLD_UpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement> element)
{
    // Even an unregistration creates the registry, and with it the event handler, if nothing has
    // done so before.
    get_instance()->m_queues.Unregister(element);
}

void VLD_UpdateRegistry::PerformUpdateForCanvasRendererObjects()
{
    m_queues.Run();
}

// Neither queue is touched here; the queued elements are rebuilt by
// PerformUpdateForCanvasRendererObjects.
void VLD_UpdateRegistry::PerformUpdateForMeshRendererObjects()
{
    QuarnEngine::Debug::Log(SCRIPT_STR(kMeshRendererUpdateLine));
}
} // namespace Veldtype
