#pragma once
// Makes a deleted object anew, with its id, kind, portal pair index and place.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorObjectFactory;
class LevelEditor;

class EditorDeletionRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorDeletionRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectFactory> factory;
    Ref<LevelEditor> levelEditor;
    EditorObjectKindId objectKind = EditorObjectKindId::Holder;
    int32_t objectId = 0;
    int32_t pairIndex = 0;
    QuarnEngine::Vector3 localPosition{};
    QuarnEngine::Quaternion localRotation{};
    // Placed by the player: made anew as placed, so that it is saved with the player's work again.
    bool spawned = false;
};
} // namespace Brenvik
