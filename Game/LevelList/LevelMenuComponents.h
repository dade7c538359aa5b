#pragma once
// Small behaviours of level and menu objects, most of them forwarding to the screen kit, the visibility
// base, the audio toolkit or the engine: markers found by other code, screen openers, an element set
// registered with the kit, platform visibility, a quit button, a sound on enable, a record component set
// up from its table, and a text hash that is the same in every run. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Screens/ScreenKit.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Found by other code; nothing of their own.
class LevelMarkerComponentA final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelMarkerComponentA, Ostrevan::ExtendedBehaviour)
};

class LevelMarkerComponentB final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelMarkerComponentB, Ostrevan::ExtendedBehaviour)
};

class MarkerVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(MarkerVisibility, UiVisibilityController)
};

class OpenScreenButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(OpenScreenButton, ButtonClickHandler)

public:
    SCRIPT_HIDDEN static constexpr int32_t kScreen = 5;
    void OnClick() override;
};

class QuitButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(QuitButton, ButtonClickHandler)

public:
    void OnClick() override;
};

// Opens the level screen on its first enable only.
class OpenScreenOnce final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OpenScreenOnce, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kScreen = 2;
    void OnEnable();

    bool opened = false;
};

// Waits for its scene reference (stopping without it), then tests the kit once and after each of up to
// 100 waits of 0.1 s; still not ready after the 101st wait it warns once and gives up; once ready it opens
// its screen (or its alternate) unless skipped.
class OpenScreenAtStart final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OpenScreenAtStart, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kRetrySeconds = 0.1f;
    SCRIPT_HIDDEN static constexpr int32_t kMaxWaits = 100;
    SCRIPT_HIDDEN static constexpr const char* kGiveUpText = "Screen kit never became ready; not opening screen ";
    SCRIPT_HIDDEN static constexpr const char* kOpenText = "Opening screen ";

    Ref<System::Object> OnInitialize() override;

    int32_t screen = 0;
    bool alternate = false;
    bool skip = false;
    Ref<QuarnEngine::GameObject> sceneReference;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    void OpenNow();
};

// Shows its object on the listed platforms, after the base's default child state.
class PlatformVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(PlatformVisibility, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;

    // Ostrevan::Platform numbers.
    Ref<System::Collections::Generic::List<int32_t>> platforms;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};

class PlaySoundOnEnable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PlaySoundOnEnable, Ostrevan::ExtendedBehaviour)

public:
    enum class Mode : int32_t
    {
        kPlay = 0,
        kAttached = 1,
        kAtPosition = 2,
    };
    void OnEnable();

    Ref<System::String> soundId;
    int32_t mode = 0;
};

// Finds its seven controls by code (0 none, 1 a button or else a toggle, 4 a focus element, 5 a slider,
// 6 a scroll view; any other code, or a missing focus element, is logged), registers them with the kit at
// start and, while enabled, focuses the fourth and activates the handlers of the first, second, third and
// fifth when it is activated.
class KitElementSet final : public ScreenKitElementSet
{
    SCRIPT_CLASS(KitElementSet, ScreenKitElementSet)

public:
    SCRIPT_HIDDEN static constexpr int32_t kCodeCount = 7;
    // The kit's kinds: each of the first three codes' controls under these, in order; then the fourth,
    // the fifth and the last two codes' controls.
    SCRIPT_HIDDEN static constexpr int32_t kPrimaryKinds[] = {4, 5, 0, 1, 2, 3};
    SCRIPT_HIDDEN static constexpr int32_t kFocusKind = 11;
    SCRIPT_HIDDEN static constexpr int32_t kFifthKind = 10;
    SCRIPT_HIDDEN static constexpr int32_t kTrailingKind = 14;
    SCRIPT_HIDDEN static constexpr const char* kUnknownCodeText = "KitElementSet: no element for code ";

    enum class ElementCode : int32_t
    {
        kNone = 0,
        kButton = 1,
        kFocus = 4,
        kSlider = 5,
        kScroll = 6,
    };

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    Ref<QuarnEngine::Component> FindElement(int32_t code);
    static void ResetKit() { ScreenKit::Reset(); }

    int32_t code1 = 1;
    int32_t code2 = 0;
    int32_t code3 = 0;
    int32_t code4 = 1;
    int32_t code5 = 1;
    int32_t code6 = 0;
    int32_t code7 = 0;
    bool elementsEnabled = true;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    void Register();
};

// Keyed texts of scene data.
class LevelRecordTable final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LevelRecordTable, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // The value under the key, or null.
    Ref<System::String> Find(Ref<System::String> key);

    Ref<System::Collections::Generic::List<System::String>> keys;
    Ref<System::Collections::Generic::List<System::String>> values;
};

class InputModeController;
class LevelSource;

// Waits for the input mode and the level source, then takes its entry's value from its record table and
// runs its set-up.
class LevelRecordComponent : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelRecordComponent, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // Counts; a level object's own set-up extends it.
    virtual void Setup() { ++setupCount; }

    Ref<InputModeController> inputMode;
    Ref<LevelSource> levelSource;
    Ref<LevelRecordTable> table;
    Ref<System::String> entryKey;
    Ref<System::String> value;
    int32_t setupCount = 0;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};

// The 32-bit FNV-1a hash of a text's UTF-16 code units; 0 for null.
class StableHashing final : public System::Object
{
    SCRIPT_CLASS(StableHashing, System::Object)

public:
    SCRIPT_HIDDEN static constexpr uint32_t kOffsetBasis = 2166136261u;
    SCRIPT_HIDDEN static constexpr uint32_t kPrime = 16777619u;
    static uint32_t StableHash(Ref<System::String> text);
};
} // namespace Brenvik
