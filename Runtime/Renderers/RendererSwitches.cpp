// Switching many renderers at once: a look-ahead over the records each switch reads.
#include "Runtime/Renderers/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Utilities/LookAheadLoop.h"

namespace RendererSwitchesCpp
{
// A switch walks a chain of records that lie apart in memory: the renderer, its game object and
// transform, the transform's hierarchy slot. Each look-ahead stage asks for one link, read from the
// link the stage before asked for; the game object and the kept transform are both read from the
// renderer, so one stage asks for the two. A switch off that keeps its transform interest reads
// neither the transform nor its slot.
constexpr size_t kSwitchStages = 3;

void PrefetchSwitchStage(const Renderer& renderer, Transform* keptTransform, bool enabling, size_t stage)
{
    KeepPrefetchingCall();
    if (stage == kSwitchStages - 1)
    {
        PrefetchRecord(&renderer, sizeof(Renderer));
        return;
    }
    GameObject* gameObject = renderer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (!enabling && keptTransform != nullptr && renderer.KeepsTransformInterestWhileOff())
    {
        if (stage == kSwitchStages - 2)
            PrefetchRecord(gameObject, sizeof(GameObject));
        return;
    }
    if (stage == kSwitchStages - 2)
    {
        PrefetchRecord(gameObject, sizeof(GameObject));
        if (keptTransform != nullptr)
            PrefetchRecord(keptTransform, sizeof(Transform));
        return;
    }
    // The renderer's kept transform spares the walk of the object's component list.
    Transform* transform = keptTransform != nullptr ? keptTransform : gameObject->QueryTransform();
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccessUnsynced();
    if (access.hierarchy == nullptr)
        return;
    PrefetchRecord(access.hierarchy, sizeof(TransformHierarchy));
    __builtin_prefetch(access.hierarchy->interestBits + access.index);
    __builtin_prefetch(access.hierarchy->changedBits + access.index);
    __builtin_prefetch(access.hierarchy->hierarchyInterestBits + access.index);
}

// A removal moves the scene's last node into the freed place and tells its renderer the new handle.
void PrefetchSceneTail(RendererScene* scene, size_t ahead)
{
    KeepPrefetchingCall();
    if (scene == nullptr || scene->GetNodeCount() <= ahead)
        return;
    if (BaseRenderer* tail = scene->GetNode(static_cast<int32_t>(scene->GetNodeCount() - 1 - ahead)).renderer)
        __builtin_prefetch(tail);
}
} // namespace RendererSwitchesCpp

void Renderer::SetEnabledOfAll(const EnabledChange& change)
{
    using namespace RendererSwitchesCpp;
    const LookAheadLoop loop{change.count, 4, kSwitchStages};
    const SceneServices services = ResolveSceneServices();
    loop.Run(
        [&change](size_t i, size_t stage) {
            if (const Renderer* renderer = change.renderers[i])
                PrefetchSwitchStage(*renderer, stage < kSwitchStages - 1 ? renderer->GetKeptTransform() : nullptr,
                                    change.enabled, stage);
        },
        [&change, &loop, &services](size_t i) {
            if (!change.enabled)
                PrefetchSceneTail(services.scene, loop.block);
            if (change.renderers[i] != nullptr)
                change.renderers[i]->SwitchEnabled(change.enabled, services);
        });
}

