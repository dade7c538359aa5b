#pragma once
// A setter that copies a number into a renderer's shared material. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Applied when enabled and after every update, so a value animated or set by script is seen each frame.
class MaterialFloatSetter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MaterialFloatSetter, QuarnEngine::MonoBehaviour)

public:
    void OnEnable();
    void LateUpdate();
    void Apply();

    SCRIPT_ATTR(FormerlySerializedAs("name")) Ref<System::String> propertyName;
    float value = 0.0f;
    SCRIPT_ATTR(FormerlySerializedAs("renderer")) Ref<QuarnEngine::Renderer> targetRenderer;
};
} // namespace Brenvik
