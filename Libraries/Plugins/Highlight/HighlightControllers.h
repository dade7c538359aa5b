/*
 * Declares script components around two kinds of target: a GlowHighlight that controllers drive,
 * and a PresetGlowCameraEffect whose presets can be switched. Most controllers hang on one base
 * class that holds the highlighter reference and turns OnValidate into a virtual ApplySettings
 * call, so a subclass gives its own look by overriding that and the start-up methods. The
 * proximity pair stands outside that base: a sphere keeps a set of targets, and a target keeps a
 * count beside its own highlighter reference. State that must outlast one call, such as a
 * coroutine handle, the hue, an index or the spawned objects, lives in private fields.
 */
#pragma once
// Small components that drive a GlowHighlight from inspector settings, keys, timers, the pointer and
// proximity; a cycler and a drop-down that load the presets of the scene's PresetGlowCameraEffect; a
// spawner that adds and swaps random mesh objects under a highlighted object; and HueColor, the
// rainbow two controllers use. Main thread.
#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Libraries/Plugins/Rendering/WireSphereGizmo.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Dropdown.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanPlugins
{
// The rainbow: six 255-step ramps over hues 0..1 (clamped), 0 and 1 both green.
class HighlightHue final : public System::Object
{
    SCRIPT_CLASS(HighlightHue, System::Object)

public:
    static QuarnEngine::Color HueColor(float hue);
};

// Awake, Start and ApplySettings are the points a subclass changes; one that overrides only some
// of them keeps the base behaviour for the rest.
class HighlightControllerBase : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightControllerBase, QuarnEngine::MonoBehaviour)

public:
    virtual void Awake();
    virtual void Start();
    virtual void ApplySettings();
    // Not virtual itself, but it dispatches through ApplySettings, so validating a flashing
    // controller runs the flashing override although that class declares no OnValidate.
    void OnValidate() { ApplySettings(); }

    bool seeThrough = true;

protected:
    // Protected, so a subclass reaches this same reference and needs no copy of its own.
    ScriptRuntime::Ref<GlowHighlight> highlighter;
};

class HighlightConstantController final : public HighlightControllerBase
{
    SCRIPT_CLASS(HighlightConstantController, HighlightControllerBase)

public:
    void Start() override;
    void ApplySettings() override;

    QuarnEngine::Color color{0.0f, 1.0f, 1.0f, 1.0f};
};

class HighlightFlashingController final : public HighlightControllerBase
{
    SCRIPT_CLASS(HighlightFlashingController, HighlightControllerBase)

public:
    void Start() override;
    void ApplySettings() override;
    // Returns an enumerator, so calling it does not carry out the delay; the result has to be run
    // as a coroutine.
    ScriptRuntime::Ref<System::Collections::IEnumerator> DelayFlashing();

    // The default pair shares full blue and no red, so only the green channel differs between
    // them, 0 against 1.
    QuarnEngine::Color colorA{0.0f, 0.0f, 1.0f, 1.0f};
    QuarnEngine::Color colorB{0.0f, 1.0f, 1.0f, 1.0f};
    float delay = 2.5f;
    float frequency = 2.0f;

private:
    ScriptRuntime::Ref<QuarnEngine::Coroutine> delayRoutine;
};

// Declares no Update, so the keys are read only when a caller runs HandleKeys. It is left open for
// derivation, and a subclass inherits the toggles and the pointer handler with it.
class HighlightInteractiveController : public HighlightControllerBase
{
    SCRIPT_CLASS(HighlightInteractiveController, HighlightControllerBase)

public:
    // "1" fades the constant glow in or out, "2" switches it at once, "3" turns everything off.
    void HandleKeys();
    void ToggleFlashing();
    void ToggleSeeThrough();
    void HighlightOnceRed();
    void OnMouseOver() { HighlightOnceRed(); }
};

class HighlightRainbowController final : public HighlightInteractiveController
{
    SCRIPT_CLASS(HighlightRainbowController, HighlightInteractiveController)

public:
    void Awake() override;
    void Update();

    bool randomStartHue = true;
    float hueSpeed = 0.13f;

private:
    // Persists between updates. HueColor clamps its input, so a running hue has to wrap to keep
    // changing; as 0 and 1 give the same green, wrapping there shows no jump.
    float hue = 0.0f;
};

class HighlightRandomBlinkController final : public HighlightControllerBase
{
    SCRIPT_CLASS(HighlightRandomBlinkController, HighlightControllerBase)

public:
    void Start() override;
    void ApplySettings() override;
    void ToggleBlink();
    ScriptRuntime::Ref<System::Collections::IEnumerator> BlinkForever();

    // Both ends start at 1, so the default range holds a single value and intervals can vary only
    // once the two differ.
    float minInterval = 1.0f;
    float maxInterval = 1.0f;

private:
    bool isOn = false;
};

// Overrides only Start, so OnValidate here ends in the base ApplySettings.
class HighlightOccluderController final : public HighlightControllerBase
{
    SCRIPT_CLASS(HighlightOccluderController, HighlightControllerBase)

public:
    void Start() override;
};

class HighlightProximityTarget final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightProximityTarget, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void Start();
    void OnValidate();
    void Enter();
    void Leave();
    void Refresh();
    void OnMouseOver();
    int32_t get_proximityCount() { return proximityCount; }

    bool seeThrough = true;
    QuarnEngine::Color color{0.0f, 1.0f, 1.0f, 1.0f};

private:
    ScriptRuntime::Ref<GlowHighlight> highlighter;
    // A count can tell two overlapping spheres from one, which a flag could not.
    int32_t proximityCount = 0;
};

class HighlightProximitySphere final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightProximitySphere, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    // The overlap query.
    void Update();
    // The sphere's mesh, when set.
    void LateUpdate();
    void OnDisable();
    void OnValidate();
    void OnDrawGizmos();
    void ReleaseAll();

    float radius = 2.0f;
    // -1 has all 32 bits set, so by default the mask selects every layer.
    QuarnEngine::LayerMask layers{-1};
    ScriptRuntime::Ref<QuarnEngine::Mesh> sphereMesh;
    ScriptRuntime::Ref<QuarnEngine::Material> sphereMaterial;
    SCRIPT_HIDDEN WireSphereGizmo gizmo;

private:
    // A set holds a target once however often it is added, so an object met through several
    // colliders still takes one entry.
    ScriptRuntime::Ref<System::Collections::Generic::HashSet<HighlightProximityTarget>> targetsInside;
    ScriptRuntime::Ref<QuarnEngine::Transform> cachedTransform;
};

class HighlightPresetCycler final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightPresetCycler, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // Start is itself a coroutine here: it can wait between steps without an Update method.
    ScriptRuntime::Ref<System::Collections::IEnumerator> Start();

    ScriptRuntime::Ref<PresetGlowCameraEffect> highlightEffect;
    float interval = 1.0f;
    ScriptRuntime::Ref<System::Collections::Generic::List<GlowPreset>> cyclePresets;

private:
    int32_t nextIndex = 0;
};

class HighlightPresetDropdown final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightPresetDropdown, QuarnEngine::MonoBehaviour)

public:
    // Static, so the effect can be looked up without a drop-down instance; the private field below
    // holds this instance's own reference.
    static ScriptRuntime::Ref<PresetGlowCameraEffect> FindEffect();
    void OnEnable();
    void OnDisable();
    void Update();
    void CheckEffect();
    void RefillOptions();
    void OnPresetChosen(int32_t index);

    ScriptRuntime::Ref<QuarnEngine::UI::Dropdown> dropdown;

private:
    ScriptRuntime::Ref<PresetGlowCameraEffect> highlightEffect;
};

class HighlightTestSpawner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightTestSpawner, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSpawnedName = "Highlight test object";

    void Awake();
    void AddObject();
    void CycleMaterials();
    void CycleShaders();
    void RemoveObject();
    // Calls through spawned without a null test, so the list must exist before the count is read.
    int32_t get_spawnedCount() { return spawned->Count(); }

    ScriptRuntime::Ref<System::Array<QuarnEngine::Mesh>> meshes;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Shader>> shaders;

private:
    SCRIPT_HIDDEN void NextShaderIndex();

    ScriptRuntime::Ref<QuarnEngine::Transform> parent;
    ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawned;
    int32_t shaderIndex = 0;
    ScriptRuntime::Ref<GlowHighlight> highlighter;
};
} // namespace OstrevanPlugins
