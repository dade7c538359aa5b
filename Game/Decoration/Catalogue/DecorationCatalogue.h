#pragma once
// DecorationCatalogue: the decoration of a level, configured by name: the scene's catalogue holds named groups
// of sprite prefabs, named placement settings and, on a tile prefab, tile sets by key. Names compare ordinally;
// the first match in list order wins. Main thread.
#include "Game/Decoration/Catalogue/DecorationGroup.h"
#include "Game/Decoration/Catalogue/DecorationSettings.h"
#include "Game/Decoration/Catalogue/DecorationTileSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class DecorationCatalogue final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DecorationCatalogue, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // The first group of that name's prefabs; null when none matches.
    Ref<PrefabList> FindGroupPrefabs(Ref<System::String> groupName);
    Ref<DecorationSettings> FindSettings(Ref<System::String> settingsName);

    Ref<System::Collections::Generic::List<DecorationGroup>> groups;
    Ref<System::Collections::Generic::List<DecorationSettings>> settings;
    Ref<System::Collections::Generic::List<DecorationTileSet>> tileSets;
};
} // namespace Brenvik
