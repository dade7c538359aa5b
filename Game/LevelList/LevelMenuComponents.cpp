#include "Game/LevelList/LevelMenuComponents.h"

#include "Game/Screens/ScreenKit.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"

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
    opened = true;
}

Ref<System::Object> OpenScreenAtStart::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> OpenScreenAtStart::Initialize()
{
    co_yield ExtendedBehaviour::OnInitialize();
    if (!sceneReference)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(SCRIPT_STR("OpenScreenAtStart: no scene reference")));
        co_return;
    }
    if (!ScreenKit::DoesInstanceExist() || ScreenKit::get_Instance()->busy)
        co_return;
    int32_t waits = 0;
    while (!ScreenKit::get_Instance()->IsReady())
    {
        if (waits > kMaxWaits)
        {
            QuarnEngine::Debug::LogWarning(
                Ref<System::Object>(System::String::FromUtf8(kGiveUpText + std::to_string(screen))));
            co_return;
        }
        ++waits;
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kRetrySeconds));
        if (!ScreenKit::DoesInstanceExist())
            co_return;
    }
    OpenNow();
}

void OpenScreenAtStart::OpenNow()
{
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
    co_yield ApplyDefaultChildState();
    const int32_t current = static_cast<int32_t>(Ostrevan::PlatformUtility::CurrentPlatform());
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
        AudioController::PlayItem(soundId, Ref<QuarnEngine::Transform>(), get_transform()->get_position());
        break;
    default: break;
    }
}

uint32_t StableHashing::StableHash(Ref<System::String> text)
{
    if (!text)
        return 0;
    uint32_t hash = kOffsetBasis;
    const char16_t* chars = text->GetChars();
    for (int32_t i = 0; i < text->GetLength(); ++i)
        hash = (hash ^ static_cast<uint32_t>(chars[i])) * kPrime;
    return hash;
}
} // namespace Brenvik
