#pragma once
// The editor marker, which only tags the level editor's scene objects. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class EditorMarkerBehaviour final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EditorMarkerBehaviour, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
