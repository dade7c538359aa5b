#pragma once
// The pieces a cell grid is decorated with. A DecorationTile is a tile of a catalogue set: its size in
// cells (the absolute values count), the set it was placed from, and the refresh flag its placer sets;
// a DecorationTileLink stands for the tile on another object (an entry that only points at the real
// tile). An OutlineShape is a traced border: local 2D points that Rebuild hands to the object's line
// renderer as a closed ring. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class DecorationTile final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DecorationTile, QuarnEngine::MonoBehaviour)

public:
    // The size in whole cells: the absolute values of the stored size.
    QuarnEngine::Vector2 GetCellSize();
    // The tile of an entry object: its own, else the one its link names; null when there is neither.
    static Ref<DecorationTile> OfEntry(Ref<QuarnEngine::GameObject> entry);

    QuarnEngine::Vector2 size{1.0f, 1.0f};
    int32_t setIndex = 0;
    bool needsRefresh = false;
};

class DecorationTileLink final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DecorationTileLink, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::GameObject> target;
};

class OutlineShape final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(OutlineShape, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // A dirty outline gives its points (z 0, closed by repeating the first) to the line renderer of its
    // object, when it has one, and is clean again.
    void Rebuild();

    Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> points;
    bool dirty = false;
};
} // namespace Brenvik
