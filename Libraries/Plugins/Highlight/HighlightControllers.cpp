/*
 * Drives GlowHighlight from scene settings, keys, timers and proximity. The controllers fetch or
 * add their object's highlight in Awake and call it from Start, Update or a coroutine, so Awake
 * must come first. Proximity spheres search for colliders in Update and raise or lower a count on
 * the targets they find, and that count decides whether a target glows. The preset side works on a
 * camera effect instead: a coroutine cycles through its presets, while a dropdown polls it each
 * frame and sends the user's choice back. The spawner changes the objects under a highlight and
 * marks its materials dirty after each change.
 */
#include "Libraries/Plugins/Highlight/HighlightControllers.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Physics.h"

namespace OstrevanPlugins
{
using QuarnEngine::Color;
using QuarnEngine::Object;
using ScriptRuntime::Ref;

namespace HighlightControllersCpp
{
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kKeyFade = 0.25f;
constexpr float kProximityFade = 0.25f;
constexpr float kSmallestRadius = 0.0001f;
// Six ramps of 255 steps; the channels' ramps start 0, 1020 and 510 steps in.
constexpr int32_t kHueSteps = 1530;
constexpr int32_t kChannelOffsets[3] = {0, 1020, 510};

// One colour channel at a position on the hue circle: it rises over 255 steps, stays full for 510,
// falls over 255 and stays at zero for the last 510. The offset shifts where the rise begins.
float Channel(int32_t steps, int32_t offset)
{
    int32_t c = (steps - offset) % kHueSteps;
    // The remainder keeps the sign of a negative difference, so it is moved back into 0 to 1529.
    // For 0 steps and offset 1020, -1020 becomes 510, which is full.
    if (c < 0)
        c += kHueSteps;
    int32_t value = 0;
    if (c < 255)
        value = c;
    else if (c <= 764)
        value = 255;
    else if (c < 1020)
        value = 1020 - c;
    return static_cast<float>(value) / 255.0f;
}

// Uses the highlight already on the object before adding one, so several controllers on one object
// share it.
Ref<GlowHighlight> HighlightOf(QuarnEngine::MonoBehaviour& owner)
{
    Ref<GlowHighlight> found = owner.GetComponent<GlowHighlight>();
    if (!static_cast<bool>(found))
        found = owner.get_gameObject()->AddComponent<GlowHighlight>();
    return found;
}

Ref<QuarnEngine::WaitForSeconds> Wait(float seconds)
{
    return ScriptRuntime::New<QuarnEngine::WaitForSeconds>(seconds);
}
} // namespace HighlightControllersCpp
using namespace HighlightControllersCpp;

// Turns a hue from 0 to 1 into an opaque colour; values outside are clamped. 0.5 is 765 steps: red
// is at 765 and gives 255, green wraps to 1275 and gives 0, blue is at 255 and gives 255, so the
// result is magenta. 0 and 1 both give green.
Color HighlightHue::HueColor(float hue)
{
    const int32_t steps = QuarnEngine::Mathf::CeilToInt(QuarnEngine::Mathf::Clamp01(hue) * kHueSteps);
    return Color{Channel(steps, kChannelOffsets[0]), Channel(steps, kChannelOffsets[1]),
                 Channel(steps, kChannelOffsets[2]), 1.0f};
}

// --- the base and the simple controllers ---

void HighlightControllerBase::Awake()
{
    highlighter = HighlightOf(*this);
}

void HighlightControllerBase::Start()
{
    highlighter->seeThrough = seeThrough;
}

void HighlightControllerBase::ApplySettings()
{
    // Does nothing until Awake has set the highlight.
    if (highlighter)
        highlighter->seeThrough = seeThrough;
}

void HighlightConstantController::Start()
{
    HighlightControllerBase::Start();
    highlighter->ConstantOnImmediate(color);
}

void HighlightConstantController::ApplySettings()
{
    HighlightControllerBase::ApplySettings();
    if (highlighter)
        highlighter->ConstantOnImmediate(color);
}

void HighlightFlashingController::Start()
{
    delayRoutine = StartCoroutine(DelayFlashing());
}

Ref<System::Collections::IEnumerator> HighlightFlashingController::DelayFlashing()
{
    co_yield Ref<System::Object>(Wait(delay));
    // Cleared once the wait is over. While it is set, ApplySettings leaves the flashing alone, so
    // a settings change can't start it before the delay has passed.
    delayRoutine = nullptr;
    highlighter->FlashingOn(colorA, colorB, frequency);
}

void HighlightFlashingController::ApplySettings()
{
    HighlightControllerBase::ApplySettings();
    if (highlighter && !delayRoutine)
        highlighter->FlashingOn(colorA, colorB, frequency);
}

void HighlightInteractiveController::HandleKeys()
{
    using QuarnEngine::Input;
    using QuarnEngine::KeyCode;
    if (Input::GetKeyDown(KeyCode::Digit1))
        highlighter->ConstantSwitch(kKeyFade);
    else if (Input::GetKeyDown(KeyCode::Digit2))
        highlighter->ConstantSwitchImmediate();
    // Tested apart from the first two keys, so when it goes down in the same frame as one of them,
    // Off comes last. Between 1 and 2, 1 wins.
    if (Input::GetKeyDown(KeyCode::Digit3))
        highlighter->Off();
}

void HighlightInteractiveController::ToggleFlashing()
{
    highlighter->FlashingSwitch();
}

void HighlightInteractiveController::ToggleSeeThrough()
{
    highlighter->SeeThroughSwitch();
}

void HighlightInteractiveController::HighlightOnceRed()
{
    highlighter->On(kRed);
}

void HighlightRainbowController::Awake()
{
    HighlightInteractiveController::Awake();
    hue = randomStartHue ? QuarnEngine::Random::get_value() : 0.0f;
}

void HighlightRainbowController::Update()
{
    HandleKeys();
    highlighter->ConstantOnImmediate(HighlightHue::HueColor(hue));
    // Wraps the hue into 0 up to 1: 0.98 plus a step of 0.05 becomes 0.03. Both ends of the range
    // are the same colour, so the wrap doesn't show.
    hue = QuarnEngine::Mathf::Repeat(hue + QuarnEngine::Time::get_deltaTime() * hueSpeed, 1.0f);
}

void HighlightRandomBlinkController::Start()
{
    // The first toggle happens at once; the coroutine waits before each of its own.
    ToggleBlink();
    StartCoroutine(BlinkForever());
}

Ref<System::Collections::IEnumerator> HighlightRandomBlinkController::BlinkForever()
{
    for (;;)
    {
        co_yield Ref<System::Object>(Wait(QuarnEngine::Random::Range(minInterval, maxInterval)));
        ToggleBlink();
    }
}

void HighlightRandomBlinkController::ToggleBlink()
{
    // isOn follows this controller's own toggles and isn't read back from the highlight. Each
    // switch to on picks a new random hue.
    if (isOn)
        highlighter->ConstantOffImmediate();
    else
        highlighter->ConstantOnImmediate(HighlightHue::HueColor(QuarnEngine::Random::get_value()));
    isOn = !isOn;
}

void HighlightRandomBlinkController::ApplySettings()
{
    HighlightControllerBase::ApplySettings();
    // The maximum is raised to 0 first, because the minimum is then capped by it. A minimum of 3
    // with a maximum of -1 ends as 0 and 0.
    maxInterval = maxInterval < 0.0f ? 0.0f : maxInterval;
    minInterval = minInterval < 0.0f ? 0.0f : minInterval;
    if (minInterval > maxInterval)
        minInterval = maxInterval;
}

void HighlightOccluderController::Start()
{
    highlighter->seeThrough = seeThrough;
    highlighter->OccluderOn();
}

// --- proximity ---

void HighlightProximityTarget::Awake()
{
    highlighter = HighlightOf(*this);
}

void HighlightProximityTarget::Start()
{
    highlighter->seeThrough = seeThrough;
}

void HighlightProximityTarget::OnValidate()
{
    if (highlighter)
        highlighter->seeThrough = seeThrough;
}

void HighlightProximityTarget::Enter()
{
    ++proximityCount;
    Refresh();
}

void HighlightProximityTarget::Leave()
{
    // Held at 0, so a surplus Leave can't make a later Enter count for nothing.
    proximityCount = proximityCount > 0 ? proximityCount - 1 : 0;
    Refresh();
}

// The count lets spheres overlap: with two around the target it is 2, and when one leaves it is 1
// and the glow stays on. The fade out is asked for only at 0.
void HighlightProximityTarget::Refresh()
{
    if (proximityCount <= 0)
        highlighter->ConstantOff(kProximityFade);
    else
        highlighter->ConstantOn(color, kProximityFade);
}

void HighlightProximityTarget::OnMouseOver()
{
    highlighter->On(kRed);
}

void HighlightProximitySphere::Awake()
{
    cachedTransform = get_transform();
    targetsInside = ScriptRuntime::New<System::Collections::Generic::HashSet<HighlightProximityTarget>>();
}

// Takes back the one Enter this sphere gave each target in the set. Targets destroyed meanwhile
// are skipped, and the set is emptied so that none is left twice.
void HighlightProximitySphere::ReleaseAll()
{
    for (const Ref<HighlightProximityTarget>& target : *targetsInside)
        if (static_cast<bool>(target))
            target->Leave();
    targetsInside->Clear();
}

void HighlightProximitySphere::Update()
{
    // The set is built anew each frame: targets inside last frame are left first, then those found
    // now are entered. One that stays inside gets both calls within this Update.
    ReleaseAll();
    const Ref<System::Array<QuarnEngine::Collider>> found =
        QuarnEngine::Physics::OverlapSphere(cachedTransform->get_position(), radius, layers.m_Mask);
    for (const Ref<QuarnEngine::Collider>& collider : *found)
    {
        // The collider may sit on a child of the target. A target with several colliders turns up
        // more than once, but Add succeeds only the first time, so it is entered once.
        const Ref<HighlightProximityTarget> target = collider->GetComponentInParent<HighlightProximityTarget>();
        if (static_cast<bool>(target) && targetsInside->Add(target))
            target->Enter();
    }
}

void HighlightProximitySphere::LateUpdate()
{
    if (!static_cast<bool>(sphereMesh) || !static_cast<bool>(sphereMaterial))
        return;
    // The scale is the diameter, so a sphere mesh one unit across matches the search radius: a
    // radius of 3 gives a scale of 6.
    const float size = 2.0f * radius;
    const QuarnEngine::Matrix4x4 matrix = QuarnEngine::Matrix4x4::TRS(
        cachedTransform->get_position(), QuarnEngine::Quaternion::get_identity(), QuarnEngine::Vector3{size, size, size});
    QuarnEngine::Graphics::DrawMesh(sphereMesh, matrix, sphereMaterial, 0);
}

void HighlightProximitySphere::OnDisable()
{
    // Without this the targets inside would keep this sphere's count, and their glow, after it
    // stops updating. The set is null if Awake never ran.
    if (targetsInside)
        ReleaseAll();
}

void HighlightProximitySphere::OnValidate()
{
    if (radius < kSmallestRadius)
        radius = kSmallestRadius;
}

void HighlightProximitySphere::OnDrawGizmos()
{
    // Asks for the transform directly, since cachedTransform is set only in Awake.
    if (get_enabled())
        gizmo = WireSphereGizmo{kYellow, get_transform()->get_position(), radius, true};
}

// --- presets ---

void HighlightPresetCycler::Ctor()
{
    MonoBehaviour::Ctor();
    cyclePresets = ScriptRuntime::New<System::Collections::Generic::List<GlowPreset>>();
    cyclePresets->Add(GlowPreset::Make("Cycle wide", 4, 4, 0.65f, 0.25f, 0.3f, 0));
    cyclePresets->Add(GlowPreset::Make("Cycle outline", 1, 2, 1.0f, 0.0f, 1.0f, 2));
}

Ref<System::Collections::IEnumerator> HighlightPresetCycler::Start()
{
    highlightEffect->ClearPresets();
    for (const GlowPreset& preset : *cyclePresets)
        highlightEffect->AddPreset(preset, false);
    nextIndex = 0;
    for (;;)
    {
        // The presets and their count are read again each round, so the index also wraps if the
        // list has shrunk since. With two presets it runs 0, 1, 0, 1.
        const Ref<GlowPresetView> presets = highlightEffect->get_presets();
        if (nextIndex >= presets->get_Count())
            nextIndex = 0;
        highlightEffect->LoadPreset(presets->get_Item(nextIndex).name);
        ++nextIndex;
        co_yield Ref<System::Object>(Wait(interval));
    }
}

// The main camera's effect is preferred; otherwise the first effect among the listed cameras is
// taken, or null when none has one.
Ref<PresetGlowCameraEffect> HighlightPresetDropdown::FindEffect()
{
    const Ref<QuarnEngine::Camera> main = QuarnEngine::Camera::get_main();
    if (static_cast<bool>(main))
        if (const Ref<PresetGlowCameraEffect> effect = main->GetComponent<PresetGlowCameraEffect>();
            static_cast<bool>(effect))
            return effect;
    const int32_t count = QuarnEngine::Camera::get_allCamerasCount();
    const Ref<System::Array<QuarnEngine::Camera>> cameras = System::Array<QuarnEngine::Camera>::New(count);
    QuarnEngine::Camera::GetAllCameras(cameras);
    for (const Ref<QuarnEngine::Camera>& camera : *cameras)
        if (static_cast<bool>(camera))
            if (const Ref<PresetGlowCameraEffect> effect = camera->GetComponent<PresetGlowCameraEffect>();
                static_cast<bool>(effect))
                return effect;
    return nullptr;
}

void HighlightPresetDropdown::OnEnable()
{
    highlightEffect = FindEffect();
    // Filled before the listener is added, so setting the value here can't call OnPresetChosen.
    RefillOptions();
    dropdown->get_onValueChanged()->AddListener(
        System::Action<int32_t>::Bind<&HighlightPresetDropdown::OnPresetChosen>(this));
}

void HighlightPresetDropdown::OnDisable()
{
    dropdown->get_onValueChanged()->RemoveListener(
        System::Action<int32_t>::Bind<&HighlightPresetDropdown::OnPresetChosen>(this));
    highlightEffect = nullptr;
}

void HighlightPresetDropdown::Update()
{
    CheckEffect();
}

// Keeps the dropdown in step with the scene by polling. It refills the options when the effect
// found is a different one, or when the presets' number, names or order no longer match the
// options.
void HighlightPresetDropdown::CheckEffect()
{
    const Ref<PresetGlowCameraEffect> found = FindEffect();
    if (found.Get() != highlightEffect.Get())
    {
        highlightEffect = found;
        RefillOptions();
        return;
    }
    if (!highlightEffect)
        return;
    const Ref<GlowPresetView> presets = highlightEffect->get_presets();
    const Ref<QuarnEngine::UI::OptionDataList::OptionList> options = dropdown->get_options();
    bool differs = presets->get_Count() != options->Count();
    // Skipped when the counts differ, so i is a valid index in both lists.
    for (int32_t i = 0; !differs && i < options->Count(); ++i)
        differs = !System::String::Equals((*options)[i]->get_text().Get(), presets->get_Item(i).name.Get());
    if (differs)
        RefillOptions();
}

void HighlightPresetDropdown::RefillOptions()
{
    using OptionList = QuarnEngine::UI::OptionDataList::OptionList;
    const Ref<OptionList> options = ScriptRuntime::New<OptionList>();
    if (!highlightEffect)
    {
        dropdown->set_options(options);
        // No option is selected; OnPresetChosen ignores negative indices.
        dropdown->set_value(-1);
        return;
    }
    const Ref<GlowPresetView> presets = highlightEffect->get_presets();
    for (int32_t i = 0; i < presets->get_Count(); ++i)
        options->Add(ScriptRuntime::New<QuarnEngine::UI::OptionData>(presets->get_Item(i).name));
    dropdown->set_options(options);
    // The effect's live settings as a preset without a name, to find which option they correspond
    // to. The first match is selected; if none matches, the value isn't set here.
    const GlowPreset current{nullptr,
                             highlightEffect->get_downsampleFactor(),
                             highlightEffect->get_iterations(),
                             highlightEffect->get_blurMinSpread(),
                             highlightEffect->get_blurSpread(),
                             highlightEffect->get_blurIntensity(),
                             highlightEffect->get_blurDirections()};
    for (int32_t i = 0; i < presets->get_Count(); ++i)
        if (presets->get_Item(i).SameSettings(current))
        {
            dropdown->set_value(i);
            return;
        }
}

void HighlightPresetDropdown::OnPresetChosen(int32_t index)
{
    if (index < 0 || !highlightEffect || index >= dropdown->get_options()->Count())
        return;
    // Loaded by the option's text rather than its index, so the name decides even if the effect's
    // presets have been reordered since the last refill.
    highlightEffect->LoadPreset((*dropdown->get_options())[index]->get_text());
}

// --- the spawner ---

void HighlightTestSpawner::Awake()
{
    parent = get_transform();
    spawned = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    highlighter = GetComponent<GlowHighlight>();
}

void HighlightTestSpawner::AddObject()
{
    // The upper bound is exclusive, so every mesh can be picked and the index stays in range. At
    // least one mesh is needed.
    const Ref<QuarnEngine::Mesh> mesh = (*meshes)[QuarnEngine::Random::RandomRangeInt(0, meshes->Length())];
    const Ref<QuarnEngine::GameObject> object =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kSpawnedName));
    object->AddComponent<QuarnEngine::MeshFilter>()->set_sharedMesh(mesh);
    object->AddComponent<QuarnEngine::MeshCollider>()->set_sharedMesh(mesh);
    object->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(
        ScriptRuntime::New<QuarnEngine::Material>((*shaders)[0]));
    object->get_transform()->SetParent(parent, true);
    // Set after parenting, so the random spot, up to 2 units away, is relative to the spawner.
    object->get_transform()->set_localPosition(QuarnEngine::Random::get_insideUnitSphere() * 2.0f);
    spawned->Add(object);
    // Makes the highlight collect its renderers again, so that it takes in the new object.
    highlighter->ReinitMaterials();
}

void HighlightTestSpawner::NextShaderIndex()
{
    // Steps through the shaders and starts over after the last: with three, 2 goes back to 0.
    shaderIndex = shaderIndex + 1 >= shaders->Length() ? 0 : shaderIndex + 1;
}

// Gives each spawned object a new material with the next shader, whereas CycleShaders keeps the
// material and changes its shader. Both first spawn an object when there is none.
void HighlightTestSpawner::CycleMaterials()
{
    if (spawned->Count() == 0)
        AddObject();
    NextShaderIndex();
    for (const Ref<QuarnEngine::GameObject>& object : *spawned)
        object->GetComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(
            ScriptRuntime::New<QuarnEngine::Material>((*shaders)[shaderIndex]));
    highlighter->ReinitMaterials();
}

void HighlightTestSpawner::CycleShaders()
{
    if (spawned->Count() == 0)
        AddObject();
    NextShaderIndex();
    for (const Ref<QuarnEngine::GameObject>& object : *spawned)
        object->GetComponent<QuarnEngine::MeshRenderer>()->get_material()->set_shader((*shaders)[shaderIndex]);
    highlighter->ReinitMaterials();
}

void HighlightTestSpawner::RemoveObject()
{
    if (spawned->Count() == 0)
        return;
    const Ref<QuarnEngine::GameObject> last = (*spawned)[spawned->Count() - 1];
    // Taken off the list before it is destroyed, so the cycling methods don't reach a destroyed
    // object. The newest object goes first.
    spawned->RemoveAt(spawned->Count() - 1);
    Object::Destroy(last);
    highlighter->ReinitMaterials();
}
} // namespace OstrevanPlugins
