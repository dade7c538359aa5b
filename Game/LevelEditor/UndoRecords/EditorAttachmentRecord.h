#pragma once
// Takes a placed object out of its holder.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorObjectRegistry;

class EditorAttachmentRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorAttachmentRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    int32_t objectId = 0;
};
} // namespace Brenvik
