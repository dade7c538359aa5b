#pragma once
// ScreenArea: the part of the display the game draws into, kept as four saved preferences in viewport
// units (0 to 1) and applied as the viewport of every camera after each scene load while enabled; cameras
// on objects tagged kExcludedTag keep their own. Stored values that are not finite or lie outside 0 to 1
// (a damaged preferences file) are replaced by the full viewport, with one warning, so no camera gets a
// viewport off the screen. Main thread.
#include "Libraries/StandardScripts/Preferences/SavedPreference.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/SceneManager.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ScreenArea final : public Ostrevan::SingletonMonoBehaviour<ScreenArea>
{
    SCRIPT_CLASS(ScreenArea, Ostrevan::SingletonMonoBehaviour<ScreenArea>)

public:
    SCRIPT_HIDDEN static constexpr const char* kXKey = "screenArea.x";
    SCRIPT_HIDDEN static constexpr const char* kYKey = "screenArea.y";
    SCRIPT_HIDDEN static constexpr const char* kWidthKey = "screenArea.width";
    SCRIPT_HIDDEN static constexpr const char* kHeightKey = "screenArea.height";
    // Cameras drawing over the whole display whatever the player chose (overlays, fades).
    SCRIPT_HIDDEN static constexpr const char* kExcludedTag = "FullViewport";

    void Ctor();
    void OnEnable();
    void OnDisable();
    void OnSceneLoaded(QuarnEngine::SceneManagement::Scene scene, QuarnEngine::SceneManagement::LoadSceneMode mode);

    // The stored area (the full viewport in place of damaged values), kept in area.
    QuarnEngine::Rect Load();
    void Reapply();
    static void ApplyToAllCameras(float x, float y, float width, float height);
    // Each object's camera; missing objects and objects without a camera are skipped.
    static void ApplyToCameras(Ref<System::Array<QuarnEngine::GameObject>> cameras, QuarnEngine::Rect rect);
    static void ApplyToObject(Ref<QuarnEngine::GameObject> gameObject, QuarnEngine::Rect rect);
    // A setting of one of the four keys with its default.
    static Ref<Ostrevan::PlayerPrefsFloat> NewSetting(Ref<System::String> key, float defaultValue);

    QuarnEngine::Rect area{};
    Ref<Ostrevan::PlayerPrefsFloat> xSetting;
    Ref<Ostrevan::PlayerPrefsFloat> ySetting;
    Ref<Ostrevan::PlayerPrefsFloat> widthSetting;
    Ref<Ostrevan::PlayerPrefsFloat> heightSetting;
    Ref<QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction> sceneLoadedHandler;
};
} // namespace Brenvik
