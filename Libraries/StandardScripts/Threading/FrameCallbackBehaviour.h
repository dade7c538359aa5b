#pragma once
// A component base that hands three frame messages to three operations of its subclass: Update to
// OnFirstCallback, LateUpdate to OnSecondCallback, FixedUpdate to OnThirdCallback. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class FrameCallbackBehaviour : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FrameCallbackBehaviour, QuarnEngine::MonoBehaviour)

public:
    virtual void OnFirstCallback() = 0;
    virtual void OnSecondCallback() = 0;
    virtual void OnThirdCallback() = 0;

    void Update();
    void LateUpdate();
    void FixedUpdate();
};
} // namespace Ostrevan
