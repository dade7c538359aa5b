#pragma once
// DecorationTile: a piece a cell grid is decorated with, a tile of a catalogue set: its size in cells (the
// absolute values count), the set it was placed from, and the refresh flag its placer sets. Main thread.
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
} // namespace Brenvik
