/*
 * Forwards the static register and unregister calls to the two queues of a single manager, made by
 * whichever call comes first and hooked to the camera pre-cull event by its constructor.
 */
#include "Packages/Veldtype/components/VLD_UpdateManager.h"

namespace Veldtype
{
using ScriptRuntime::Ref;
using ManagerQueue = VLD_RebuildQueues<VLD_Text>::Queue;

void VLD_UpdateManager::Ctor()
{
    System::Object::Ctor();
    QuarnEngine::Camera::onPreCull +=
        System::Action<Ref<QuarnEngine::Camera>>::Bind<&VLD_UpdateManager::OnCameraPreCull>(this);
}

Ref<VLD_UpdateManager> VLD_UpdateManager::get_instance()
{
    if (s_instance.IsNull())
        s_instance = ScriptRuntime::New<VLD_UpdateManager>();
    return s_instance;
}

bool VLD_UpdateManager::RegisterTextObjectForLayoutRebuild(Ref<VLD_Text> element)
{
    return get_instance()->m_queues.Register(ManagerQueue::Layout, element);
}

bool VLD_UpdateManager::RegisterTextObjectForGraphicRebuild(Ref<VLD_Text> element)
{
    return get_instance()->m_queues.Register(ManagerQueue::Graphic, element);
}

void VLD_UpdateManager::UnRegisterTextElementForRebuild(Ref<VLD_Text> element)
{
    get_instance()->m_queues.Unregister(element);
}

void VLD_UpdateManager::OnCameraPreCull(Ref<QuarnEngine::Camera>)
{
    // The hook goes first so that a text it marks dirty is queued in time for the run that
    // follows.
    if (s_beforeRebuilds != nullptr)
        s_beforeRebuilds();
    DoRebuilds();
}

void VLD_UpdateManager::DoRebuilds()
{
    m_queues.Run();
}
} // namespace Veldtype
