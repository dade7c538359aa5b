/*
 * Undo record of a placement, naming the placed object by id and carrying the registry and factory
 * that go with it.
 */
#pragma once
// Destroys an object that was placed.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorObjectFactory;
class EditorObjectRegistry;

class EditorCreationRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorCreationRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    Ref<EditorObjectFactory> factory;
    // Still fits after a delete is undone, since EditorDeletionRecord gives the remade object its
    // old id.
    int32_t objectId = 0;
};
} // namespace Brenvik
