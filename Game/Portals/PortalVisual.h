#pragma once
// PortalVisual: the look of one end of a portal pair, a child object made from the prefab that the
// mapping of the portal's pair number names for that end (colorA for end 0, colorB for end 1). A pair
// number without a mapping keeps the current look. Rebuilt when the portal's pairing changes. Making a
// look needs the game to be playing. Main thread only.
#include "Game/Portals/PortalVisualMapping.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class Portal;

class PortalVisual final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PortalVisual, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Every child goes at once and the end's prefab is cloned under the object at its origin.
    void RefreshLook();
    // The first mapping of the portal's pair number; null when none.
    Ref<PortalVisualMapping> FindMapping();

    Ref<Portal> portal;
    Ref<System::Collections::Generic::List<PortalVisualMapping>> mappings;
};
} // namespace Brenvik
