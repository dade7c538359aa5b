/*
 * Undo record that holds an object's id and local pose, filled by Of before a change and applied
 * by Revert.
 */
#pragma once
// Puts the object back at its local position and rotation.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorObjectRegistry;
class LevelEditorObject;

class EditorTransformRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorTransformRecord, UndoRecord)

public:
    static Ref<EditorTransformRecord> Of(Ref<EditorObjectRegistry> registry, Ref<LevelEditorObject> object);
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    int32_t objectId = 0;
    // Relative to the parent, which is not recorded, so the pose gives the same world place only
    // under the same parent.
    QuarnEngine::Vector3 localPosition{};
    QuarnEngine::Quaternion localRotation{};
};
} // namespace Brenvik
