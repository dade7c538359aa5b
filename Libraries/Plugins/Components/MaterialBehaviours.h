#pragma once
// Small behaviours around a renderer's own material and the 3D physics. MaterialFloatSwitch sets a float
// property to 1 while its renderer is visible and 0 while it is not; DestroyAfterDelay destroys its
// object some seconds after it starts; ImpactRippleMaterial starts a ripple at the point where a collision
// begins and fades it out over half a second; ClickProjectileLauncher fires a rigid-body projectile towards
// the pointer once per press of the fire button. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Physics/Collision.h"
#include "ScriptAPI/Physics/Rigidbody.h"

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class MaterialFloatSwitch final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MaterialFloatSwitch, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kProperty = "_Switch";

    void Awake();
    void OnBecameVisible() { SetOn(); }
    void OnBecameInvisible() { SetOff(); }
    void SetOn() { SetValue(true); }
    void SetOff() { SetValue(false); }
    // A renderer-less object fails here with a null reference.
    void SetValue(bool on);

private:
    Ref<QuarnEngine::Material> material;
};

class DestroyAfterDelay final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DestroyAfterDelay, QuarnEngine::MonoBehaviour)

public:
    void Start();

    float delay = 5.0f;
};

class ImpactRippleMaterial final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ImpactRippleMaterial, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kIntensityProperty = "_RippleIntensity";
    SCRIPT_HIDDEN static constexpr const char* kCenterProperty = "_RippleCenter";
    static constexpr float kHitIntensity = 500.0f;
    // Intensity lost per second: a hit is gone after half a second.
    static constexpr float kFadePerSecond = 1000.0f;

    void Awake();
    void OnCollisionEnter(Ref<QuarnEngine::Collision> collision);
    void Update();

    float intensity = 0.0f;

private:
    SCRIPT_HIDDEN Ref<QuarnEngine::Material>& Material();

    Ref<QuarnEngine::Material> material;
};

class ClickProjectileLauncher final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ClickProjectileLauncher, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kFireButton = "Fire1";

    void Update();
    // The projectile's clone, aimed at the pointer at aimDistance and pushed along its forward axis.
    Ref<QuarnEngine::Rigidbody> Launch();

    Ref<QuarnEngine::Rigidbody> projectile;
    float force = 1000.0f;
    float aimDistance = 10.0f;
};
} // namespace OstrevanPlugins
