#pragma once
// What the audio module's tests share: an audio manager in its manager slot over a stepped audio kit
// whose settings (drivers, failure injections) each test gives before the manager starts, the log of
// the test, and a count of the configuration-changed notices. The binary's environment starts the
// object model.
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AudioTests
{
// A body the audio module can only reach through the physics interface, under the name the
// module's automatic velocity mode looks for.
class Rigidbody final : public Quarn::Component
{
    QUARN_DECLARE_OBJECT(Rigidbody, Quarn::Component)
public:
    Rigidbody(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    Vector3f m_Velocity = Vector3f(0, 0, 0);

private:
    ~Rigidbody() override = default;
};

class AudioManagerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A reset manager in slot 3 whose kit system, once started, takes these settings.
    AudioManager& MakeManager(const AudioKit::AudioKitSettings& settings = {});
    // The manager made and started (AwakeFromLoad).
    AudioManager& StartManager(const AudioKit::AudioKitSettings& settings = {});
    void DestroyManager();

    // Entries of the test whose message contains the text.
    int CountEntries(const char* text) const;
    // Messages of the test's error and warning entries, in order.
    std::vector<std::string> Messages() const;
    std::string Console() const { return m_Log.GetConsoleText().c_str(); }

    AudioManager* m_Manager = nullptr;
    LogCapture m_Log;
    // The deviceWasChanged argument of every configuration-changed notice of the test.
    static std::vector<bool> s_Notices;

private:
    static void OnConfigurationChanged(bool deviceWasChanged);
    AudioKit::AudioKitSettings m_PreviousSettings;
};

// The kit group's name; "" for none.
std::string GroupName(AudioKit::ChannelGroup* group);

// Kit settings with three drivers of distinct identifiers (driver i's first word is i + 1).
AudioKit::AudioKitSettings ThreeDrivers();
AudioManager::DeviceIdentifier IdentifierOfDriver(const AudioKit::AudioKitSettings& settings, int32_t driver);
} // namespace AudioTests
