/*
 * Runs the fixture and helpers shared by the audio tests on top of an object model started once
 * for the whole test binary. A global environment brings that model up and registers the test body
 * class before the tests run. Each test then swaps in kit settings and produces a manager that
 * reads them when it starts. Configuration notices land in a static list, because the callback is
 * a static function without access to the fixture. Tear-down removes the manager first, then the
 * callback, and restores the saved settings last.
 */
#include "Modules/Audio/Tests/AudioTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Startup/EngineStartup.h"

#include <cstring>

namespace AudioTests
{
QUARN_IMPLEMENT_OBJECT(Rigidbody, 956201, "", TypeFlags::None)

namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        // The test's own class is handed to startup through this hook, so it is registered as part
        // of bringing up the object model.
        options.registerExtraClasses = [] { Rigidbody::RegisterClass("Test"); };
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

std::vector<bool> AudioManagerTest::s_Notices;

void AudioManagerTest::OnConfigurationChanged(bool deviceWasChanged)
{
    s_Notices.push_back(deviceWasChanged);
}

void AudioManagerTest::SetUp()
{
    m_PreviousSettings = AudioKit::GetSettings();
    // The list is static and outlives each fixture, so notices of the previous test are dropped
    // before the callback is registered again.
    s_Notices.clear();
    GetGlobalCallbacks().audioConfigurationChanged.Register(&OnConfigurationChanged);
}

void AudioManagerTest::TearDown()
{
    DestroyManager();
    GetGlobalCallbacks().audioConfigurationChanged.Unregister(&OnConfigurationChanged);
    AudioKit::SetSettings(m_PreviousSettings);
}

AudioManager& AudioManagerTest::MakeManager(const AudioKit::AudioKitSettings& settings)
{
    // A test may make several managers in turn; the old one goes before the kit settings under it
    // change.
    DestroyManager();
    AudioKit::SetSettings(settings);
    m_Manager = Object::Produce<AudioManager>();
    m_Manager->Reset();
    SetManagerInContext(kAudioManagerSlot, m_Manager);
    return *m_Manager;
}

AudioManager& AudioManagerTest::StartManager(const AudioKit::AudioKitSettings& settings)
{
    AudioManager& manager = MakeManager(settings);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    return manager;
}

void AudioManagerTest::DestroyManager()
{
    // Returning on null lets a test destroy its manager early and TearDown still call this.
    if (m_Manager == nullptr)
        return;
    DestroySingleObject(m_Manager);
    SetManagerInContext(kAudioManagerSlot, nullptr);
    m_Manager = nullptr;
}

int AudioManagerTest::CountEntries(const char* text) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    return count;
}

std::vector<std::string> AudioManagerTest::Messages() const
{
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (entry.type == LogType::Error || entry.type == LogType::Warning)
            messages.emplace_back(entry.message.c_str());
    return messages;
}

std::string GroupName(AudioKit::ChannelGroup* group)
{
    char name[64] = {};
    if (group == nullptr || group->getName(name, sizeof(name)) != AudioKit::kResultOk)
        return "";
    return name;
}

AudioKit::AudioKitSettings ThreeDrivers()
{
    AudioKit::AudioKitSettings settings;
    settings.driverCount = 3;
    for (int32_t i = 0; i < 3; ++i)
    {
        std::snprintf(settings.drivers[i].name, sizeof(settings.drivers[i].name), "Driver %d", i);
        // Driver 2, for example, is named "Driver 2" with first word 3 and last byte 0xA2, so
        // identifiers differ at both ends.
        settings.drivers[i].guid.data1 = static_cast<uint32_t>(i + 1);
        settings.drivers[i].guid.data4[7] = static_cast<uint8_t>(0xA0 + i);
    }
    return settings;
}

AudioManager::DeviceIdentifier IdentifierOfDriver(const AudioKit::AudioKitSettings& settings, int32_t driver)
{
    AudioManager::DeviceIdentifier identifier;
    std::memcpy(identifier.words, &settings.drivers[driver].guid, sizeof(identifier.words));
    return identifier;
}
} // namespace AudioTests
