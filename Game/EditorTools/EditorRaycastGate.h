#pragma once
// The scene's switch for the editor's object hits: while open is cleared, EditorObjectRaycaster reports
// nothing. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class EditorRaycastGate final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EditorRaycastGate, QuarnEngine::MonoBehaviour)

public:
    bool open = true;
};
} // namespace Brenvik
