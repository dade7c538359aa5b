/*
 * Starts an entry at weight 1, so entries whose weight is left alone count equally when their
 * scores tie.
 */
#include "Game/Decoration/Palettes/PaletteEntry.h"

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
void PaletteEntry::Ctor()
{
    System::Object::Ctor();
    weight = 1.0f;
}
} // namespace Brenvik
