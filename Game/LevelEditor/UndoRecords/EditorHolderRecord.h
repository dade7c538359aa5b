#pragma once
// Attaches the object to the holder it was attached to.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorObjectRegistry;
class ElementHolder;

class EditorHolderRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorHolderRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    int32_t objectId = 0;
    Ref<ElementHolder> holder;
};
} // namespace Brenvik
