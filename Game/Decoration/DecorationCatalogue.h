#pragma once
// The decoration of a level, configured by name: the scene's DecorationCatalogue holds named groups of
// sprite prefabs and named placement settings; a DecorationEntry maps a path-segment kind to a group
// name and a settings name and resolves both against the scene's catalogue each time it is asked (so
// groups and settings are shared and changed in one place). Names compare ordinally; the first match in
// list order wins. No catalogue in the scene, or a record without a name, raises NullReferenceException.
// On a tile prefab the catalogue also lists tile sets by key: the tiles a cell grid is filled with, each
// entry an object whose DecorationTile (or the one its DecorationTileLink names) gives the tile's size.
// Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using PrefabList = System::Collections::Generic::List<QuarnEngine::GameObject>;

class SCRIPT_ATTR(Serializable) DecorationGroup final : public System::Object
{
    SCRIPT_CLASS(DecorationGroup, System::Object)

public:
    void Ctor();

    Ref<System::String> name;
    // With end pieces the first is the start piece and the last the end piece.
    Ref<PrefabList> prefabs;
};

// How a decorator lays the pieces of one segment kind.
class SCRIPT_ATTR(Serializable) DecorationSettings final : public System::Object
{
    SCRIPT_CLASS(DecorationSettings, System::Object)

public:
    Ref<System::String> name;
    bool useEndPieces = false;
    bool fitToSpriteSize = false;
    // Middle pieces per unit of length.
    float density = 0.0f;
    // A random shift along the path, as a fraction of the spacing (plus or minus half of it).
    float positionJitter = 0.0f;
    float spacingOffset = 0.0f;
    float scaleJitter = 0.0f;
    float scale = 0.0f;
    float normalOffset = 0.0f;
};

class SCRIPT_ATTR(Serializable) DecorationTileSet final : public System::Object
{
    SCRIPT_CLASS(DecorationTileSet, System::Object)

public:
    void Ctor();

    Ref<System::String> key;
    Ref<PrefabList> entries;
};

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

class SCRIPT_ATTR(Serializable) DecorationEntry final : public System::Object
{
    SCRIPT_CLASS(DecorationEntry, System::Object)

public:
    Ref<PrefabList> GetPrefabs();
    Ref<DecorationSettings> GetSettings();

    int32_t kind = 0;
    Ref<System::String> groupName;
    Ref<System::String> settingsName;
};
} // namespace Brenvik
