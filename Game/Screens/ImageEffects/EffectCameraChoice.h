#pragma once
// One row of an image effect's camera table: the camera (by tag, or given) the effect works on while the
// UI state model's "Screen" value is stateValue. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) EffectCameraChoice final : public System::Object
{
    SCRIPT_CLASS(EffectCameraChoice, System::Object)

public:
    Ref<System::String> stateValue;
    Ref<System::String> cameraTag;
    Ref<QuarnEngine::Camera> camera;
};
} // namespace Brenvik
