#pragma once
// One entry of the editor object marker list: a level editor object and the root of its canvas marker. Main thread.
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"

namespace Brenvik
{
class EditorObjectMarkerEntry final : public System::Object
{
    SCRIPT_CLASS(EditorObjectMarkerEntry, System::Object)

public:
    Ref<LevelEditorObject> editorObject;
    Ref<QuarnEngine::RectTransform> markerRoot;
};
} // namespace Brenvik
