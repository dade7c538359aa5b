/*
 * Keeps one viewport rectangle in step between the saved settings and the cameras. Load fills area
 * from the settings, and Reapply pushes area to the cameras, so a changed setting shows only after
 * both have run in that order. The scene-loaded handler, registered while the component is
 * enabled, does this for each newly loaded scene. The static functions take a rectangle from the
 * caller and leave area alone.
 */
#include "Game/Camera/ScreenArea.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Rect;
using QuarnEngine::SceneManagement::SceneManager;

namespace ScreenAreaDetail
{
bool IsViewportUnit(float value)
{
    // Both ends count as valid, so 0 and 1 pass, while NaN and the infinities fail.
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

Rect ViewportRect(float x, float y, float width, float height)
{
    Rect rect{};
    rect.Ctor(x, y, width, height);
    return rect;
}
} // namespace ScreenAreaDetail

using namespace ScreenAreaDetail;

void ScreenArea::Ctor()
{
    // With nothing stored, these defaults give the full viewport (0, 0, 1, 1).
    xSetting = NewSetting(System::String::FromUtf8(kXKey), 0.0f);
    ySetting = NewSetting(System::String::FromUtf8(kYKey), 0.0f);
    widthSetting = NewSetting(System::String::FromUtf8(kWidthKey), 1.0f);
    heightSetting = NewSetting(System::String::FromUtf8(kHeightKey), 1.0f);
    area = ViewportRect(0.0f, 0.0f, 1.0f, 1.0f);
    QuarnEngine::MonoBehaviour::Ctor();
}

Ref<Ostrevan::PlayerPrefsFloat> ScreenArea::NewSetting(Ref<System::String> key, float defaultValue)
{
    return ScriptRuntime::New<Ostrevan::PlayerPrefsFloat>(key, defaultValue);
}

void ScreenArea::OnEnable()
{
    // Kept in a field so that OnDisable removes the same handler that was added here.
    sceneLoadedHandler = SceneManager::SceneLoadedAction::Bind<&ScreenArea::OnSceneLoaded>(this);
    SceneManager::add_sceneLoaded(sceneLoadedHandler);
}

void ScreenArea::OnDisable()
{
    if (!sceneLoadedHandler.IsNull())
        SceneManager::remove_sceneLoaded(sceneLoadedHandler);
    sceneLoadedHandler = nullptr;
}

void ScreenArea::OnSceneLoaded(QuarnEngine::SceneManagement::Scene, QuarnEngine::SceneManagement::LoadSceneMode)
{
    Load();
    Reapply();
}

Rect ScreenArea::Load()
{
    const float x = xSetting->get_Value();
    const float y = ySetting->get_Value();
    const float width = widthSetting->get_Value();
    const float height = heightSetting->get_Value();
    // One bad value discards all four: x 0.1 with width 1.2 gives (0, 0, 1, 1), not a mix. The
    // settings are not rewritten, so the next load warns again.
    if (IsViewportUnit(x) && IsViewportUnit(y) && IsViewportUnit(width) && IsViewportUnit(height))
        area = ViewportRect(x, y, width, height);
    else
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "ScreenArea: the stored screen area is damaged (a value is not a number from 0 to 1); using the full screen"));
        area = ViewportRect(0.0f, 0.0f, 1.0f, 1.0f);
    }
    return area;
}

void ScreenArea::Reapply()
{
    ApplyToAllCameras(area.get_x(), area.get_y(), area.get_width(), area.get_height());
}

void ScreenArea::ApplyToAllCameras(float x, float y, float width, float height)
{
    static const Ref<System::String> s_Excluded = System::String::FromUtf8(kExcludedTag);
    Ref<System::Array<QuarnEngine::Object>> cameras =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::Camera>());
    const Rect rect = ViewportRect(x, y, width, height);
    for (int32_t i = 0; i < cameras->Length(); ++i)
    {
        Ref<QuarnEngine::Camera> camera = ScriptRuntime::Cast<QuarnEngine::Camera>((*cameras)[i].Get());
        if (camera && !camera->get_gameObject()->CompareTag(s_Excluded))
            camera->set_rect(rect);
    }
}

// Unlike ApplyToAllCameras, this does not look at the excluded tag: the caller's list decides
// which cameras change.
void ScreenArea::ApplyToCameras(Ref<System::Array<QuarnEngine::GameObject>> cameras, Rect rect)
{
    for (int32_t i = 0; i < cameras->Length(); ++i)
        ApplyToObject((*cameras)[i], rect);
}

void ScreenArea::ApplyToObject(Ref<QuarnEngine::GameObject> gameObject, Rect rect)
{
    if (!gameObject)
        return;
    if (Ref<QuarnEngine::Camera> camera = gameObject->GetComponent<QuarnEngine::Camera>())
        camera->set_rect(rect);
}
} // namespace Brenvik
