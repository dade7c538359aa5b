#pragma once
// A scene for the preset components' tests: the save game store and the game settings, initialised; the
// engine's quality settings with their built-in levels; and platform records for the running platform or
// another one. The script platform override is cleared after each test.
#include "Game/Settings/AudioVolumeApplier.h"
#include "Game/Settings/GameSettings.h"
#include "Game/Settings/PlatformPresetChoice.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Graphics/QualitySettings.h"

#include <string>

namespace GameTests
{
class PresetSceneFixture : public SaveStoreFixture
{
public:
    void SetUp() override
    {
        SaveStoreFixture::SetUp();
        m_Quality = Object::Produce<::QualitySettings>();
        m_Quality->Reset();
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        m_Store = NewStore();
        Activate(m_Store);
        m_Settings = Make("settings")->AddComponent<Brenvik::GameSettings>();
        RunUntilInitialised(m_Settings);
    }
    void TearDown() override
    {
        ClearScriptPlatformForTesting();
        m_Settings = nullptr;
        m_Store = nullptr;
        SaveStoreFixture::TearDown();
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        DestroySingleObject(m_Quality);
    }
    void RunUntilInitialised(const Ref<Ostrevan::ExtendedBehaviour>& behaviour)
    {
        for (int frame = 0; frame < 5 && behaviour->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(behaviour->get_Status(), 2);
    }
    // The options page over the settings, with no audio categories, initialised.
    Ref<Brenvik::AudioVolumeApplier> MakeOptionsPage()
    {
        Ref<QuarnEngine::GameObject> holder = Make("page");
        holder->SetActive(false);
        Ref<Brenvik::AudioVolumeApplier> page = holder->AddComponent<Brenvik::AudioVolumeApplier>();
        page->categoriesA = System::Array<System::String>::New(0);
        page->categoriesB = System::Array<System::String>::New(0);
        page->categoriesC = System::Array<System::String>::New(0);
        holder->SetActive(true);
        RunUntilInitialised(page);
        return page;
    }
    static Ref<System::String> S(const std::string& text) { return System::String::FromUtf8(text); }
    static std::string Text(const Ref<System::String>& text) { return text ? text->ToUtf8() : "(null)"; }
    // The maker library's number of the running platform, and of one that is not running.
    static int32_t RunningPlatform() { return static_cast<int32_t>(Ostrevan::PlatformUtility::CurrentPlatform()); }
    static int32_t OtherPlatform() { return RunningPlatform() == 2 ? 1 : 2; }
    static Ref<Brenvik::PlatformPresetChoice> Record(int32_t platform, const char* presetName, bool force)
    {
        Ref<Brenvik::PlatformPresetChoice> record = ScriptRuntime::New<Brenvik::PlatformPresetChoice>();
        record->platform = platform;
        record->presetName = S(presetName);
        record->force = force;
        return record;
    }

    ::QualitySettings* m_Quality = nullptr;
    Ref<Brenvik::SaveGameStore> m_Store;
    Ref<Brenvik::GameSettings> m_Settings;
};
} // namespace GameTests
