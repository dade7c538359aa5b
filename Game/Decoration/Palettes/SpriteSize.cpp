/*
 * Answers how large a palette prefab counts as: OfPrefab goes through SpriteVisualLink to the
 * visual, takes the SpriteSize found there and returns its size without signs, so (-2, 3) reads as
 * (2, 3).
 */
#include "Game/Decoration/Palettes/SpriteSize.h"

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
void SpriteSize::Ctor()
{
    size = Vector2{1.0f, 1.0f};
    Ostrevan::ExtendedBehaviour::Ctor();
}

Vector2 SpriteSize::GetSize()
{
    return Vector2{std::fabs(size.x), std::fabs(size.y)};
}

Vector2 SpriteSize::OfPrefab(Ref<QuarnEngine::GameObject> prefab)
{
    // This test has to come first, since VisualOf calls into the prefab without one.
    if (!prefab)
        return Vector2{0.0f, 0.0f};
    Ref<SpriteSize> found = SpriteVisualLink::VisualOf(prefab)->GetComponentInChildren<SpriteSize>(true);
    return found ? found->GetSize() : Vector2{0.0f, 0.0f};
}
} // namespace Brenvik
