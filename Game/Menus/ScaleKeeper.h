#pragma once
// Gives its object a fixed world scale (unless that is zero) and, when asked, a fixed world rotation, at start when
// asked, and every frame outside play or in a level made in the editor. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ScaleKeeper final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScaleKeeper, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void Update();
    void Apply();

    bool keepScale = true;
    QuarnEngine::Vector3 worldScale{1.0f, 1.0f, 1.0f};
    bool keepRotation = false;
    QuarnEngine::Vector3 worldEulerAngles{};
    bool applyOnStart = false;
    bool applyEveryFrame = false;
};
} // namespace Brenvik
