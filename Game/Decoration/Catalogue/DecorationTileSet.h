#pragma once
// DecorationTileSet: a tile set of a tile prefab's catalogue, listed by key: the tiles a cell grid is filled
// with, each entry an object whose DecorationTile (or the one its DecorationTileLink names) gives the tile's
// size. Main thread.
#include "Game/Decoration/Catalogue/DecorationGroup.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class SCRIPT_ATTR(Serializable) DecorationTileSet final : public System::Object
{
    SCRIPT_CLASS(DecorationTileSet, System::Object)

public:
    void Ctor();

    Ref<System::String> key;
    Ref<PrefabList> entries;
};
} // namespace Brenvik
