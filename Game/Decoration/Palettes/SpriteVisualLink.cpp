/*
 * Redirects a prefab to the object its link names, or back to the prefab itself, so a non-null
 * argument gives a non-null result; the prefab is dereferenced unchecked and must be tested by the
 * caller.
 */
#include "Game/Decoration/Palettes/SpriteVisualLink.h"

#include "Game/LevelData/LevelObjectKey.h"
#include "Libraries/StandardScripts/Collections/WeightedRandomList.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Pooling/PrefabPlaceholder.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
Ref<QuarnEngine::GameObject> SpriteVisualLink::VisualOf(Ref<QuarnEngine::GameObject> prefab)
{
    Ref<SpriteVisualLink> link = prefab->GetComponent<SpriteVisualLink>();
    return link && link->visual ? link->visual : prefab;
}
} // namespace Brenvik
