/*
 * Gives menu and level objects their small reactions to clicks, enabling, activation and start-up.
 * The components work independently of one another; several forward to the screen kit, the audio
 * controller or the application. Those with start-up work return a coroutine from OnInitialize,
 * which yields a base step or the lookups first and only then acts on scene data.
 */
#include "Game/LevelList/LevelMenuComponents.h"

#include "Game/LevelState/LevelSource.h"
#include "Game/Screens/ScreenKit.h"
#include "Game/Session/InputModeController.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

#include <string>

namespace Brenvik
{
using OstrevanAudio::AudioController;

namespace
{
void LogText(const std::string& text, int32_t screen)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(text + std::to_string(screen))));
}
} // namespace

void OpenScreenButton::OnClick()
{
    ScreenKit::Open(kScreen);
}

void QuitButton::OnClick()
{
    QuarnEngine::Application::Quit();
}

void OpenScreenOnce::OnEnable()
{
    ExtendedBehaviour::OnEnable();
    if (opened)
        return;
    ScreenKit::Open(kScreen);
    // Set after the call, so an Open that throws leaves the flag clear and the next enable tries
    // again. The flag belongs to this component, not to the screen.
    opened = true;
}

Ref<System::Object> OpenScreenAtStart::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> OpenScreenAtStart::Initialize()
{
    co_yield ExtendedBehaviour::OnInitialize();
    // Tested a single time, straight after the base routine; without the reference an error is
    // logged and no screen is opened.
    if (!sceneReference)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(SCRIPT_STR("OpenScreenAtStart: no scene reference")));
        co_return;
    }
    if (!ScreenKit::DoesInstanceExist())
        co_return;
    // Tested once at first and after each of the first 100 waits; after the 101st it gives up untested.
    for (int32_t tests = 1; !ScreenKit::get_Instance()->IsReady(); ++tests)
    {
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kRetrySeconds));
        // The kit may have gone away during the wait, so its existence is tested again before the
        // loop condition asks for the instance.
        if (!ScreenKit::DoesInstanceExist())
            co_return;
        // After the first wait tests is 1, after the 100th it is 100 and the loop still goes on;
        // after the 101st it is 101 and the routine gives up, roughly 10.1 seconds after it began
        // waiting.
        if (tests > kMaxWaits)
        {
            QuarnEngine::Debug::LogWarning(
                Ref<System::Object>(System::String::FromUtf8(kGiveUpText + std::to_string(screen))));
            co_return;
        }
    }
    OpenNow();
}

void OpenScreenAtStart::OpenNow()
{
    // Read only once the kit is ready, so a skip set during the waiting still takes effect. A
    // skipped opening is not logged either.
    if (skip)
        return;
    LogText(kOpenText, screen);
    if (alternate)
        ScreenKit::OpenAlternate(screen);
    else
        ScreenKit::Open(screen);
}

void PlatformVisibility::Ctor()
{
    UiVisibilityController::Ctor();
    platforms = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
}

Ref<System::Object> PlatformVisibility::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> PlatformVisibility::Initialize()
{
    // The default child state comes first so that the platform decision below has the last word.
    co_yield ApplyDefaultChildState();
    const int32_t current = static_cast<int32_t>(Ostrevan::PlatformUtility::CurrentPlatform());
    // A null or empty list matches no platform and hides the object.
    SetVisible(platforms && platforms->Contains(current));
}

void PlaySoundOnEnable::OnEnable()
{
    ExtendedBehaviour::OnEnable();
    switch (static_cast<Mode>(mode))
    {
    case Mode::kPlay: AudioController::Play(soundId); break;
    case Mode::kAttached: AudioController::PlayAt(soundId, get_transform()); break;
    case Mode::kAtPosition:
        // No parent transform is passed, only the position read at this moment, whereas the
        // attached mode hands over the transform itself. A mode outside the three plays nothing.
        AudioController::PlayItem(soundId, Ref<QuarnEngine::Transform>(), get_transform()->get_position());
        break;
    default: break;
    }
}

void KitElementSet::Ctor()
{
    // The codes keep their declared defaults; the base makes its handler list.
    ScreenKitElementSet::Ctor();
}

// Looks up a control on this same object by its code. A missing button, toggle, slider or scroll
// view gives null silently; a missing focus element and an unlisted code such as 2 leave the
// switch and are logged before null is returned.
Ref<QuarnEngine::Component> KitElementSet::FindElement(int32_t code)
{
    using QuarnEngine::UI::Button;
    using QuarnEngine::UI::Toggle;
    switch (static_cast<ElementCode>(code))
    {
    case ElementCode::kNone: return {};
    case ElementCode::kButton:
        if (Ref<Button> button = GetComponent<Button>())
            return button;
        return GetComponent<Toggle>();
    case ElementCode::kFocus:
        if (Ref<ScreenKitFocusElement> focus = GetComponent<ScreenKitFocusElement>())
            return focus;
        break;
    case ElementCode::kSlider: return GetComponent<QuarnEngine::UI::Slider>();
    case ElementCode::kScroll: return GetComponent<QuarnEngine::UI::ScrollRect>();
    }
    QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(kUnknownCodeText + std::to_string(code))));
    return {};
}

Ref<System::Object> KitElementSet::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> KitElementSet::Initialize()
{
    co_yield ScreenKitElementSet::OnInitialize();
    // Only the registration depends on the platform; OnActivate makes no such test.
    if (!Ostrevan::PlatformUtility::IsExcludedPlatform())
        Register();
}

void KitElementSet::Register()
{
    // Each of these three controls is registered under all six primary kinds before the next one
    // is looked up: 18 calls, and 22 with the four below. A null control, as code 0 gives, is
    // passed on too.
    for (int32_t code : {code1, code2, code3})
    {
        Ref<QuarnEngine::Component> element = FindElement(code);
        for (int32_t kind : kPrimaryKinds)
            ScreenKit::RegisterElement(kind, element);
    }
    ScreenKit::RegisterElement(kFocusKind, FindElement(code4));
    ScreenKit::RegisterElement(kFifthKind, FindElement(code5));
    ScreenKit::RegisterElement(kTrailingKind, FindElement(code6));
    ScreenKit::RegisterElement(kTrailingKind, FindElement(code7));
}

void KitElementSet::OnActivate()
{
    ScreenKitElementSet::OnActivate();
    // The base's activation has already run at this point; the flag holds back only the focus and
    // the handlers.
    if (!elementsEnabled)
        return;
    if (Ref<ScreenKitFocusElement> focus = ScriptRuntime::Cast<ScreenKitFocusElement>(FindElement(code4).Get()))
        focus->Focus();
    // The controls of code4, code6 and code7 get no handler activation here. Codes without a
    // control are skipped.
    for (int32_t code : {code1, code2, code3, code5})
        if (Ref<QuarnEngine::Component> element = FindElement(code))
            ActivateHandlers(element);
}

void LevelRecordTable::Ctor()
{
    keys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    values = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

Ref<System::String> LevelRecordTable::Find(Ref<System::String> key)
{
    // Keys and values are paired by index, and the search ends at the shorter list: with 3 keys
    // and 2 values the third key is never found. For a repeated key the first pair wins.
    for (int32_t i = 0; keys && values && i < keys->Count() && i < values->Count(); ++i)
        if (System::String::Equals((*keys)[i].Get(), key.Get()))
            return (*values)[i];
    return {};
}

Ref<System::Object> LevelRecordComponent::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> LevelRecordComponent::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(ExtendedBehaviour::OnInitialize(), ResolveComponent<InputModeController>(this, inputMode),
                                       ResolveComponent<LevelSource>(this, levelSource));
    if (!table)
        co_return;
    // Setup runs only when the table yields a text; otherwise value keeps what it had and
    // setupCount does not move.
    if (Ref<System::String> entry = table->Find(entryKey))
    {
        value = entry;
        Setup();
    }
}

uint32_t StableHashing::StableHash(Ref<System::String> text)
{
    if (!text)
        return 0;
    uint32_t hash = kOffsetBasis;
    const char16_t* chars = text->GetChars();
    // Each 16-bit unit is mixed in whole, with one xor and one multiplication, and the unsigned
    // product wraps modulo 2^32. For "a", 0x811C9DC5 ^ 0x61 is 0x811C9DA4, and multiplying by the
    // prime gives 0xE40C292C. The xor must stay before the multiplication, or the hashes change.
    for (int32_t i = 0; i < text->GetLength(); ++i)
        hash = (hash ^ static_cast<uint32_t>(chars[i])) * kPrime;
    return hash;
}
} // namespace Brenvik
