/*
 * Gives a new palette two empty lists, so entries can be added and scores written without a null
 * check; name stays null until something sets it.
 */
#include "Game/Decoration/Palettes/SpritePalette.h"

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
void SpritePalette::Ctor()
{
    System::Object::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::List<PaletteEntry>>();
    scores = ScriptRuntime::New<System::Collections::Generic::List<float>>();
}
} // namespace Brenvik
