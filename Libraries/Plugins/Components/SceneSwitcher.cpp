/*
 * Switches scenes from a dropdown, two buttons or keys, and fits a canvas to a camera's view.
 * Start sorts the scene names into the dropdown and selects the active one; picks, clicks and key
 * presses all end in LoadIndex, which takes the scene's name from the dropdown's options. The
 * dropdown's value is the shared position that Previous, Next and UpdateButtons work from.
 * Separately, RefitStep measures a reference size, and FitToCamera uses it to size, scale and
 * place the canvas.
 */
#include "Libraries/Plugins/Components/SceneSwitcher.h"

#include "Libraries/Plugins/Input/InputKeys.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace OstrevanPlugins
{
namespace SceneSwitcherCpp
{
using QuarnEngine::KeyCode;

// Both tables need nine entries: Keys copies exactly nine, and the assertion below stops the build
// if either length changes.
constexpr KeyCode kNextKeys[] = {KeyCode::Right, KeyCode::PageDown, KeyCode::D,   KeyCode::N,       KeyCode::Down,
                                 KeyCode::End,   KeyCode::Digit2,   KeyCode::Tab, KeyCode::KeypadEnter};
constexpr KeyCode kPreviousKeys[] = {KeyCode::Left, KeyCode::PageUp, KeyCode::A,         KeyCode::P,     KeyCode::Up,
                                     KeyCode::Home, KeyCode::Digit1, KeyCode::Backspace, KeyCode::Delete};
static_assert(std::size(kNextKeys) == 9 && std::size(kPreviousKeys) == 9);

struct SceneDescription
{
    const char* scene;
    const char* description;
};
// The first scene needs no words of its own.
constexpr SceneDescription kDescriptions[] = {
    {"Boot", ""},
    {"Menu", "The game's menus: levels, options and credits."},
    {"Bridge", "Build a bridge over the gap and send the vehicles across."},
    {"Particles", "Particle systems: bursts, trails and sub-emitters."},
    {"Audio", "Sounds placed in the scene, heard from the listener."},
    {"Physics", "Rigid bodies falling, stacking and colliding."},
    {"Canvas", "Canvas controls: buttons, toggles, sliders and lists."},
    {"Text", "Text laid out in several fonts and sizes."},
};
static_assert(std::size(kDescriptions) == 8);

Ref<System::String> TextOf(const char* text)
{
    return System::String::FromUtf8(text);
}

// Turns a null reference into the script runtime's error before it is dereferenced; later uses of
// the same field in a method then go without the check.
template <class T> T& Need(const Ref<T>& ref)
{
    if (!ref)
        ScriptRuntime::ThrowNullReference();
    return *ref.Get();
}
} // namespace SceneSwitcherCpp
using namespace SceneSwitcherCpp;

// Each array is built on first use and kept in a static, so Update allocates none after that.
// Callers share the same array, so a change to its elements would reach them all.
Ref<System::Array<QuarnEngine::KeyCode>> SceneSwitcher::Keys(bool next)
{
    static Ref<System::Array<KeyCode>> s_Next;
    static Ref<System::Array<KeyCode>> s_Previous;
    Ref<System::Array<KeyCode>>& keys = next ? s_Next : s_Previous;
    if (keys.IsNull())
    {
        const KeyCode* codes = next ? kNextKeys : kPreviousKeys;
        keys = System::Array<KeyCode>::New(9);
        for (int32_t i = 0; i < 9; ++i)
            (*keys)[i] = codes[i];
    }
    return keys;
}

// Names are matched exactly, case included; a null name, or one not in the table, gets the default
// description.
Ref<System::String> SceneSwitcher::DescriptionOf(Ref<System::String> sceneName)
{
    const std::string name = sceneName ? sceneName->ToUtf8() : std::string();
    for (const SceneDescription& entry : kDescriptions)
        if (name == entry.scene)
            return TextOf(entry.description);
    return TextOf(kDefaultDescription);
}

void SceneSwitcher::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    sceneNames = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

void SceneSwitcher::Start()
{
    Ref<System::String> current = QuarnEngine::SceneManagement::SceneManager::GetActiveScene().get_name();
    std::vector<Ref<System::String>> names;
    for (int32_t i = 0; i < sceneNames->Count(); ++i)
        names.push_back((*sceneNames)[i]);
    std::stable_sort(names.begin(), names.end(), [](const Ref<System::String>& a, const Ref<System::String>& b)
                     { return System::String::Compare(a.Get(), b.Get(), false) < 0; });
    // Refilled in sorted order, so index i of sceneNames names the same scene as option i of the
    // dropdown.
    sceneNames->Clear();
    using QuarnEngine::UI::OptionData;
    Ref<QuarnEngine::UI::OptionDataList::OptionList> options = ScriptRuntime::New<QuarnEngine::UI::OptionDataList::OptionList>();
    // Stays -1 when the active scene is not in the list, and the dropdown's value is then left
    // alone. Of duplicate names the first is selected.
    int32_t selected = -1;
    for (size_t i = 0; i < names.size(); ++i)
    {
        sceneNames->Add(names[i]);
        options->Add(ScriptRuntime::New<OptionData>(names[i]));
        if (selected < 0 && System::String::Equals(names[i].Get(), current.Get()))
            selected = static_cast<int32_t>(i);
    }
    Need(dropdown).set_options(options);
    if (selected >= 0)
        dropdown->set_value(selected);
    // Comes after the options and the value are set, because it reads both.
    UpdateButtons();
    Need(sceneLabel).set_text(current);
    Need(descriptionLabel).set_text(System::String::Concat(DescriptionOf(current).Get(), TextOf(kDescriptionSuffix).Get()));
}

void SceneSwitcher::Update()
{
    const int32_t direction = InputKeys::KeyAxisDown(Keys(true), Keys(false));
    if (direction > 0)
        Next();
    else if (direction < 0)
        Previous();
}

void SceneSwitcher::OnEnable()
{
    // Kept in members so that OnDisable can pass RemoveListener the delegates added here.
    m_OnPicked = System::Action<int32_t>::Bind<&SceneSwitcher::LoadIndex>(this);
    m_OnPrevious = System::Action<>::Bind<&SceneSwitcher::Previous>(this);
    m_OnNext = System::Action<>::Bind<&SceneSwitcher::Next>(this);
    Need(dropdown).get_onValueChanged()->AddListener(m_OnPicked);
    Need(previousButton).get_onClick()->AddListener(m_OnPrevious);
    Need(nextButton).get_onClick()->AddListener(m_OnNext);
}

void SceneSwitcher::OnDisable()
{
    Need(dropdown).get_onValueChanged()->RemoveListener(m_OnPicked);
    Need(previousButton).get_onClick()->RemoveListener(m_OnPrevious);
    Need(nextButton).get_onClick()->RemoveListener(m_OnNext);
}

void SceneSwitcher::LoadIndex(int32_t index)
{
    Ref<QuarnEngine::UI::OptionDataList::OptionList> options = Need(dropdown).get_options();
    // Lets Previous and Next step past the ends: with 8 options, Next from 7 asks for 8 and gets 7
    // again. If that is the active scene, the check below returns without reloading it.
    index = QuarnEngine::Mathf::Clamp(index, 0, options->Count() - 1);
    Ref<System::String> name = (*options)[index]->get_text();
    if (System::String::Equals(name.Get(), QuarnEngine::SceneManagement::SceneManager::GetActiveScene().get_name().Get()))
        return;
    QuarnEngine::SceneManagement::SceneManager::LoadScene(name);
    UpdateButtons();
}

void SceneSwitcher::Previous()
{
    LoadIndex(Need(dropdown).get_value() - 1);
}

void SceneSwitcher::Next()
{
    LoadIndex(Need(dropdown).get_value() + 1);
}

void SceneSwitcher::UpdateButtons()
{
    const int32_t value = Need(dropdown).get_value();
    Need(previousButton).set_interactable(value > 0);
    Need(nextButton).set_interactable(value < dropdown->get_options()->Count() - 1);
}

void CameraFittedCanvas::Awake()
{
    canvas = GetComponent<QuarnEngine::Canvas>();
    rectTransform = GetComponent<QuarnEngine::RectTransform>();
}

bool CameraFittedCanvas::TakeRefitRead()
{
    if (refitPending <= 0)
        return false;
    --refitPending;
    return true;
}

// Uses up to two pending reads per call. The first switches the render mode and drops the cached
// sizes; only a second one goes on to measure and fit, so with 1 pending the call ends after the
// switch.
void CameraFittedCanvas::RefitStep()
{
    if (!TakeRefitRead())
        return;
    Need(canvas).set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    // No computed size or scale equals -1, so the next fit writes them all again.
    lastScaleX = lastScaleY = lastWidth = lastHeight = -1.0f;
    if (!TakeRefitRead())
        return;
    const QuarnEngine::Rect pixels = canvas->get_pixelRect();
    referenceSize = {pixels.get_width(), pixels.get_height()};
    FitToCamera(QuarnEngine::Camera::get_main());
}

void CameraFittedCanvas::FitToCamera(Ref<QuarnEngine::Camera> camera)
{
    if (!camera)
        return;
    using QuarnEngine::Mathf;
    const float w = static_cast<float>(QuarnEngine::Screen::get_width());
    const float h = static_cast<float>(QuarnEngine::Screen::get_height());
    // Half the view's height at distance 1; the last factor turns degrees into radians.
    const float f = std::tan(camera->get_fieldOfView() * 0.5f * 0.017453292f);
    const float a = camera->get_aspect();
    Ref<QuarnEngine::Transform> eye = camera->get_transform();
    Need(rectTransform).set_position(eye->TransformPoint({0.0f, 0.0f, planeDistance}));
    rectTransform->set_rotation(eye->get_rotation());
    // Blends the two ratios as logarithms, which gives a geometric mix: a 1600 x 900 screen and an
    // 800 x 600 reference have ratios 2 and 1.5, so a match of 0.5 gives the square root of 3,
    // about 1.73, and a match of 0 gives 2.
    const float s = std::pow(2.0f, Mathf::Lerp(std::log2(w / referenceSize.x), std::log2(h / referenceSize.y), matchWidthOrHeight));
    using Axis = QuarnEngine::RectTransform::Axis;
    // Compared with the last written value, so a call with nothing changed does not resize the
    // rectangle again.
    if (const float width = w / s; width != lastWidth)
    {
        lastWidth = width;
        rectTransform->SetSizeWithCurrentAnchors(Axis::Horizontal, width);
    }
    if (const float height = h / s; height != lastHeight)
    {
        lastHeight = height;
        rectTransform->SetSizeWithCurrentAnchors(Axis::Vertical, height);
    }
    // Size times scale must equal the view's size at planeDistance. The pixels and s cancel: the
    // height h / s times scaleY is 2 * planeDistance * f, and the width comes to that times the
    // aspect.
    const float scaleX = a * (planeDistance * f * 2.0f) / w * s;
    const float scaleY = planeDistance * f / h * 2.0f * s;
    if (scaleX != lastScaleX || scaleY != lastScaleY)
    {
        lastScaleX = scaleX;
        lastScaleY = scaleY;
        rectTransform->set_localScale({scaleX, scaleY, 1.0f});
    }
    if (s != lastScaleFactor)
    {
        lastScaleFactor = s;
        Need(canvas).set_scaleFactor(s);
    }
}
} // namespace OstrevanPlugins
