/*
 * Keeps draw requests grouped by camera ID and releases them when their list is cleared. The
 * manager owns heap-allocated lists in a hash map; each list owns its requests and holds the
 * bounds in a second array that grows and shrinks in step with the first. GetOrCreateList is the
 * way to add, the other calls tolerate a camera without a list, and two player loop callbacks
 * empty every list.
 */
#include "Runtime/Graphics/IntermediateRendererLists.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"

IntermediateRenderers::IntermediateRenderers() : m_Renderers(kMemDynamicArray), m_Bounds(kMemDynamicArray)
{
}

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

void IntermediateRenderers::Add(IntermediateRenderer* renderer, const AABB& bounds)
{
    m_Renderers.push_back(renderer);
    m_Bounds.push_back(bounds);
    m_Count = static_cast<uint32_t>(m_Renderers.size());
}

void IntermediateRenderers::Clear(uint32_t firstIndex)
{
    // Also covers an empty list, and keeps the resizes below from ever growing the arrays. With 5
    // entries, Clear(3) releases 3 and 4 and leaves 0 to 2.
    if (firstIndex >= m_Count)
        return;
    for (uint32_t i = firstIndex; i < m_Count; ++i)
        if (m_Renderers[i] != nullptr)
            m_Renderers[i]->Release();
    m_Renderers.resize(firstIndex);
    m_Bounds.resize(firstIndex);
    m_Count = firstIndex;
}

IntermediateRendererManager::IntermediateRendererManager(MemLabelId label) : m_Lists(label), m_Label(label)
{
}

IntermediateRendererManager::~IntermediateRendererManager()
{
    // Deleting a list runs its destructor, whose Clear(0) releases the requests still in it.
    for (auto& [cameraID, list] : m_Lists)
        QUARN_DELETE(list, m_Label);
    m_Lists.clear();
}

IntermediateRenderers& IntermediateRendererManager::GetOrCreateList(int32_t cameraID)
{
    // A reference into the map, so assigning the new list below also stores it; a first lookup
    // inserts a null entry.
    IntermediateRenderers*& list = m_Lists[cameraID];
    if (list == nullptr)
        list = QUARN_NEW(IntermediateRenderers, m_Label);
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
    QUARN_DELETE(list, m_Label);
    m_Lists.erase(cameraID);
}

IntermediateRendererManager& GetIntermediateRendererManager()
{
    static IntermediateRendererManager manager(kMemRenderer);
    return manager;
}

namespace IntermediateRendererListsCpp
{
void ClearAllLists()
{
    GetIntermediateRendererManager().ClearAll();
}
} // namespace IntermediateRendererListsCpp

void RegisterIntermediateRendererSteps()
{
    PlayerLoopStepTable& loop = GetPlayerLoopStepTable();
    loop.callbacks[kEarlyUpdateClearIntermediateRenderers] = &IntermediateRendererListsCpp::ClearAllLists;
    loop.callbacks[kPostLateUpdateClearImmediateRenderers] = &IntermediateRendererListsCpp::ClearAllLists;
}
