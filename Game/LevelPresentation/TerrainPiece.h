#pragma once
// The decoration pieces a terrain grid lays over its painted cells. TerrainPiece sits on the grid's piece
// prefab and on every placed piece: the catalogue of piece groups (a name and items, each naming a prefab),
// the group a placed piece belongs to and the flag that makes it pick its look from that group. An item's
// prefab may carry a PieceRedirect naming the prefab whose PieceFootprint counts; the footprint is the
// piece's size in cells. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class TerrainPieceItem final : public System::Object
{
    SCRIPT_CLASS(TerrainPieceItem, System::Object)

public:
    Ref<QuarnEngine::GameObject> prefab;
};

class TerrainPieceGroup final : public System::Object
{
    SCRIPT_CLASS(TerrainPieceGroup, System::Object)

public:
    void Ctor();

    Ref<System::String> name;
    Ref<System::Collections::Generic::List<TerrainPieceItem>> items;
};

// Names the prefab whose footprint an item stands for.
class PieceRedirect final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PieceRedirect, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::GameObject> target;
};

// The size of a piece in cells: the absolute values of its two floats (a mirrored piece keeps its size).
class PieceFootprint final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PieceFootprint, QuarnEngine::MonoBehaviour)

public:
    Vector2 get_Size();

    float width = 1.0f;
    float height = 1.0f;
};

class TerrainPiece final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TerrainPiece, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    // The footprint of the prefab (or of the prefab its redirect names), looked for on it and its
    // descendants, inactive ones too; (0, 0) when it has none.
    static Vector2 FootprintOf(Ref<QuarnEngine::GameObject> prefab);

    Ref<System::Collections::Generic::List<TerrainPieceGroup>> groups;
    int32_t groupIndex = 0;
    // Set when the piece was (re)placed: it then picks its look from its group at its next refresh.
    bool refreshLook = false;
};
} // namespace Brenvik
