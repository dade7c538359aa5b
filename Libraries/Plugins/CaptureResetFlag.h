#pragma once
// CaptureResetFlag: one flag that the level object capture sets again (ResetFlag) on every such component
// below the level root once a capture has recorded the level; whoever reads the flag clears it. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
class CaptureResetFlag final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CaptureResetFlag, QuarnEngine::MonoBehaviour)

public:
    void ResetFlag() { flag = true; }

    bool flag = false;
};
} // namespace OstrevanPlugins
