/*
 * Owns one-frame renderers in lists that culling reads as parallel arrays, and routes each new
 * renderer to a camera's list or the scene-wide one. AddIntermediateRenderer picks the list by
 * camera ID, Add records the node and bounds, and GetCullList exposes them. The two registered
 * player loop steps call ClearAllIntermediateRenderers, which deletes the renderers but keeps the
 * camera lists for reuse.
 */
#include "Runtime/Camera/IntermediateRenderers.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Logging/ErrorMacros.h"

namespace IntermediateRenderersCpp
{
const char* const kLockedError =
    "Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such as OnPreRender, "
    "called Graphics.DrawMesh.\nSolution: If this is the cause, move the callback to earlier in the frame, to in "
    "OnPreCull, for example.";
} // namespace IntermediateRenderersCpp

IntermediateRenderers::IntermediateRenderers(MemLabelId label) : m_Nodes(label), m_Bounds(label)
{
}

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

bool IntermediateRenderers::Add(IntermediateRenderer* renderer)
{
    if (renderer == nullptr)
        return false;
    if (m_Lock != 0)
    {
        // Deleted before the macro, which returns from the function. Ownership has already passed,
        // so the caller must not touch the pointer after a refusal.
        delete renderer;
        QUARN_FAIL_RETURN_IF(true, false, IntermediateRenderersCpp::kLockedError);
    }
    // Layer, shadow mode and bounds are copied here, so a renderer must be initialised before it
    // is added; later changes to them do not reach the list.
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.flags = static_cast<uint32_t>(renderer->GetShadowCastingMode()) << SceneNodeFlags::kShadowCastingShift;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetWorldBounds());
    return true;
}

void IntermediateRenderers::Clear(uint32_t firstIndex)
{
    const uint32_t count = Count();
    if (firstIndex >= count)
        return;
    // With 5 renderers and firstIndex 3, entries 3 and 4 are deleted and 0 to 2 keep their
    // indices. The virtual destructor lets derived kinds be destroyed whole.
    for (uint32_t i = firstIndex; i < count; ++i)
        delete static_cast<IntermediateRenderer*>(m_Nodes[i].renderer);
    m_Nodes.resize(firstIndex);
    m_Bounds.resize(firstIndex);
}

IntermediateRenderer* IntermediateRenderers::GetRenderer(uint32_t index) const
{
    return static_cast<IntermediateRenderer*>(m_Nodes[index].renderer);
}

// The pointers refer to the live arrays, so an Add that reallocates makes them stale, and a Clear
// leaves the count out of date.
RendererCullList IntermediateRenderers::GetCullList() const
{
    RendererCullList list;
    list.nodes = m_Nodes.data();
    list.bounds = m_Bounds.data();
    list.count = m_Bounds.size();
    return list;
}

IntermediateRendererManager::IntermediateRendererManager(MemLabelId label) : m_Lists(label), m_Label(label)
{
}

IntermediateRendererManager::~IntermediateRendererManager()
{
    for (auto& [cameraID, list] : m_Lists)
        QUARN_DELETE(list, m_Label);
    m_Lists.clear();
}

IntermediateRenderers& IntermediateRendererManager::GetOrCreateList(int32_t cameraID)
{
    IntermediateRenderers*& list = m_Lists[cameraID];
    if (list == nullptr)
        list = QUARN_NEW_ARGS(IntermediateRenderers, m_Label, m_Label);
    return *list;
}

IntermediateRenderers* IntermediateRendererManager::FindList(int32_t cameraID) const
{
    IntermediateRenderers* const* list = m_Lists.find_value(cameraID);
    return list != nullptr ? *list : nullptr;
}

void IntermediateRendererManager::ClearList(int32_t cameraID, uint32_t firstIndex)
{
    if (IntermediateRenderers* list = FindList(cameraID))
        list->Clear(firstIndex);
}

void IntermediateRendererManager::ClearAll()
{
    for (auto& [cameraID, list] : m_Lists)
        list->Clear(0);
}

void IntermediateRendererManager::RemoveCamera(int32_t cameraID)
{
    IntermediateRenderers* list = FindList(cameraID);
    if (list == nullptr)
        return;
    // The map entry must go as well, since ClearAll and the destructor use every pointer left in
    // the map.
    QUARN_DELETE(list, m_Label);
    m_Lists.erase(cameraID);
}

IntermediateRendererManager& GetIntermediateRendererManager()
{
    static IntermediateRendererManager manager(kMemRenderer);
    return manager;
}

// Takes ownership whatever the result. A camera's list is created on demand even when Add then
// refuses the renderer.
bool AddIntermediateRenderer(IntermediateRenderer* renderer, int32_t cameraID)
{
    if (cameraID != 0)
        return GetIntermediateRendererManager().GetOrCreateList(cameraID).Add(renderer);
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
    {
        delete renderer;
        return false;
    }
    return scene->GetIntermediateRenderers().Add(renderer);
}

void ClearAllIntermediateRenderers()
{
    GetIntermediateRendererManager().ClearAll();
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear(0);
}

void RegisterIntermediateRendererSteps()
{
    PlayerLoopStepTable& loop = GetPlayerLoopStepTable();
    loop.callbacks[kEarlyUpdateClearIntermediateRenderers] = &ClearAllIntermediateRenderers;
    loop.callbacks[kPostLateUpdateClearImmediateRenderers] = &ClearAllIntermediateRenderers;
}

void UnregisterIntermediateRendererSteps()
{
    PlayerLoopCallback* slots = GetPlayerLoopStepTable().callbacks;
    // A slot is emptied only while it still holds this callback, so one installed by other code
    // stays.
    for (int32_t step : {kEarlyUpdateClearIntermediateRenderers, kPostLateUpdateClearImmediateRenderers})
        if (slots[step] == &ClearAllIntermediateRenderers)
            slots[step] = nullptr;
}
