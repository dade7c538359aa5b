#pragma once
// Small scene behaviours around the glow: a flasher that sets its object's highlight flashing red, a
// toggler that switches another behaviour on and off at random waits of scaled game time, and a scaler
// that keeps the glow's smallest blur spread in proportion to its camera's pixel height. Main thread.
#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace OstrevanPlugins
{
class HighlightFlasher final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightFlasher, QuarnEngine::MonoBehaviour)

public:
    // The object's highlight, added when it has none.
    void Awake();
    // Flashing between transparent and opaque red, kFlashRate times a second.
    void Start();

    SCRIPT_HIDDEN static constexpr float kFlashRate = 3.0f;

private:
    ScriptRuntime::Ref<GlowHighlight> m_Highlight;
};

class RandomBehaviourToggler final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RandomBehaviourToggler, QuarnEngine::MonoBehaviour)

public:
    void Start();
    // Both intervals at least 0, the minimum no larger than the maximum.
    void OnValidate();
    // The target's enabled state flipped; nothing without a (living) target.
    void Toggle();

    ScriptRuntime::Ref<QuarnEngine::Behaviour> target;
    float minInterval = 1.0f;
    float maxInterval = 1.0f;

private:
    ScriptRuntime::Ref<System::Collections::IEnumerator> ToggleForever();
};

class BlurSpreadScaler final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlurSpreadScaler, QuarnEngine::MonoBehaviour)

public:
    // The object's glow effect and camera; the spread the scene gave the effect is the one at referenceHeight.
    // Without an effect on the object, a null-reference failure.
    void Awake();
    void Update();

    int32_t referenceHeight = 1080;

private:
    float m_BaseSpread = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::Camera> m_Camera;
    ScriptRuntime::Ref<GlowCameraEffect> m_Effect;
};
} // namespace OstrevanPlugins
