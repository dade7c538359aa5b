#pragma once
// The editor's undo records' lookup of the object they revert, by its id in the editor's registry.
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRecord.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalVisualMapping.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace EditorUndoRecordsDetail
{
inline Ref<LevelEditorObject> Find(const Ref<EditorObjectRegistry>& registry, int32_t objectId)
{
    return registry ? registry->FindById(objectId) : nullptr;
}
} // namespace EditorUndoRecordsDetail
} // namespace Brenvik
