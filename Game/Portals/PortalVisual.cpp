/*
 * Replaces the object's children with a clone of the prefab chosen by the portal's pair number and
 * end. RefreshLook relies on FindMapping and changes nothing when that finds none.
 */
#include "Game/Portals/PortalVisual.h"

#include "Game/LevelLoading/NamedCloneFactory.h"
#include "Game/Portals/Portal.h"
#include "Game/LevelLoading/NamedCloneFactory.h"
#include "Game/Portals/PortalVisualMapping.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void PortalVisual::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    mappings = ScriptRuntime::New<System::Collections::Generic::List<PortalVisualMapping>>();
}

Ref<PortalVisualMapping> PortalVisual::FindMapping()
{
    if (!portal)
        return nullptr;
    // Null list entries are skipped, and with duplicate pair ids the earliest wins.
    for (int32_t i = 0; i < mappings->Count(); ++i)
        if (Ref<PortalVisualMapping> mapping = (*mappings)[i]; mapping && mapping->pairId == portal->pairNumber)
            return mapping;
    return nullptr;
}

void PortalVisual::RefreshLook()
{
    Ref<PortalVisualMapping> mapping = FindMapping();
    if (!mapping)
        return;
    Ref<QuarnEngine::Transform> own = get_transform();
    // The old look goes before the prefab is checked, so a mapping with no prefab for this end
    // leaves the object without a look.
    Ostrevan::PoolExtensions::DestroyChildrenImmediate(own);
    // Any end other than 1 takes colorA.
    Ref<QuarnEngine::GameObject> prefab = portal->pairEnd == 1 ? mapping->colorB : mapping->colorA;
    if (!prefab)
        return;
    Ref<QuarnEngine::Transform> look = NamedCloneFactory::Spawn(prefab)->get_transform();
    look->SetParent(own, false);
    look->set_localRotation(QuarnEngine::Quaternion::get_identity());
    look->set_localPosition(QuarnEngine::Vector3{});
    look->set_localScale(QuarnEngine::Vector3{1.0f, 1.0f, 1.0f});
}
} // namespace Brenvik
