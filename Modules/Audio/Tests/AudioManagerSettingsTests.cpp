// The audio manager's stored settings: the clamps of loaded values, the version-1 rule for the
// requested DSP buffer size, the round trip through the serialized-file writer, the stored order.
#include "Modules/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace AudioTests
{
namespace
{
// Puts into each of the thirteen stored settings a value unlike the one Reset leaves, so a field
// lost in a transfer shows as a difference. The numbers also lie inside the load clamps (speaker
// mode 5 within 1 to 7, rate 44100 below 96000) and therefore come back unchanged. The buffer size
// 256 and the requested size 512 differ on purpose: if the version-1 rule ran by mistake, the
// requested size would turn into 256.
void MakeUnusual(AudioManager& manager)
{
    manager.SetVolume(0.5f);
    manager.SetRolloffScale(2.5f);
    manager.SetDopplerFactor(3.0f);
    manager.SetSpeakerMode(5);
    manager.SetSampleRate(44100);
    manager.SetDSPBufferSizeSetting(256);
    manager.SetVirtualVoiceCount(100);
    manager.SetRealVoiceCount(20);
    manager.SetSpatializerPlugin("Spatial");
    manager.SetAmbisonicDecoderPlugin("Decoder");
    manager.SetDisableAudio(true);
    manager.SetVirtualizeEffects(false);
    manager.SetRequestedDSPBufferSize(512);
}

// Floats are compared exactly, because a round trip copies their bits and does no arithmetic. The
// checks are EXPECT and not ASSERT, so one run names all the fields that differ. A new setting
// needs a line here, one in MakeUnusual and one in the stored-order list.
void ExpectSameSettings(const AudioManager& a, const AudioManager& b)
{
    EXPECT_EQ(a.GetVolume(), b.GetVolume());
    EXPECT_EQ(a.GetRolloffScale(), b.GetRolloffScale());
    EXPECT_EQ(a.GetDopplerFactor(), b.GetDopplerFactor());
    EXPECT_EQ(a.GetSpeakerMode(), b.GetSpeakerMode());
    EXPECT_EQ(a.GetSampleRate(), b.GetSampleRate());
    EXPECT_EQ(a.GetDSPBufferSizeSetting(), b.GetDSPBufferSizeSetting());
    EXPECT_EQ(a.GetVirtualVoiceCount(), b.GetVirtualVoiceCount());
    EXPECT_EQ(a.GetRealVoiceCount(), b.GetRealVoiceCount());
    EXPECT_STREQ(a.GetSpatializerPlugin().c_str(), b.GetSpatializerPlugin().c_str());
    EXPECT_STREQ(a.GetAmbisonicDecoderPlugin().c_str(), b.GetAmbisonicDecoderPlugin().c_str());
    EXPECT_EQ(a.GetDisableAudio(), b.GetDisableAudio());
    EXPECT_EQ(a.GetVirtualizeEffects(), b.GetVirtualizeEffects());
    EXPECT_EQ(a.GetRequestedDSPBufferSize(), b.GetRequestedDSPBufferSize());
}

// WriteObjectData hands back a plain vector while the readers take a ByteBuffer, so the bytes are
// copied across unchanged.
ByteBuffer ToBuffer(const std::vector<uint8_t>& bytes)
{
    ByteBuffer buffer(kMemTempAlloc);
    buffer.assign(bytes.begin(), bytes.end());
    return buffer;
}
} // namespace

// Each case stores a value in one manager, writes that manager out and reads the bytes into a
// second one, whose getter must give the bounded value. Speaker mode 9 comes back as 7, while 5
// stays 5.
TEST_F(AudioManagerTest, SettingsLoadClampedWhenStoredOutOfRange)
{
    using Get = std::function<int32_t(const AudioManager&)>;
    struct Case
    {
        const char* name;
        std::function<void(AudioManager&)> store;
        Get loaded;
        int32_t expected;
    };
    const Get speaker = [](const AudioManager& m) { return m.GetSpeakerMode(); };
    const Get rate = [](const AudioManager& m) { return m.GetSampleRate(); };
    const Get virtualVoices = [](const AudioManager& m) { return m.GetVirtualVoiceCount(); };
    // The cases pin these bounds: speaker mode 1 to 7, sample rate 0 to 96000, virtual voices 1 to
    // 4095, requested buffer at most 8192, buffer size at least 0, real voices at most 255. The
    // in-range entries, 5 and 22050, prove that a valid value is left alone.
    const Case cases[] = {
        {"speaker mode 0", [](AudioManager& m) { m.SetSpeakerMode(0); }, speaker, 1},
        {"speaker mode 9", [](AudioManager& m) { m.SetSpeakerMode(9); }, speaker, 7},
        {"speaker mode 5", [](AudioManager& m) { m.SetSpeakerMode(5); }, speaker, 5},
        {"sample rate -5", [](AudioManager& m) { m.SetSampleRate(-5); }, rate, 0},
        {"sample rate 100000", [](AudioManager& m) { m.SetSampleRate(100000); }, rate, 96000},
        {"sample rate 22050", [](AudioManager& m) { m.SetSampleRate(22050); }, rate, 22050},
        {"requested DSP buffer 10000", [](AudioManager& m) { m.SetRequestedDSPBufferSize(10000); },
         [](const AudioManager& m) { return m.GetRequestedDSPBufferSize(); }, 8192},
        {"DSP buffer -1", [](AudioManager& m) { m.SetDSPBufferSizeSetting(-1); },
         [](const AudioManager& m) { return m.GetDSPBufferSizeSetting(); }, 0},
        {"virtual voices 0", [](AudioManager& m) { m.SetVirtualVoiceCount(0); }, virtualVoices, 1},
        {"virtual voices 5000", [](AudioManager& m) { m.SetVirtualVoiceCount(5000); }, virtualVoices, 4095},
        {"real voices 256", [](AudioManager& m) { m.SetRealVoiceCount(256); },
         [](const AudioManager& m) { return m.GetRealVoiceCount(); }, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioManager& source = MakeManager();
        c.store(source);
        const ByteBuffer bytes = ToBuffer(WriteObjectData(source, {}));
        AudioManager& loaded = MakeManager();
        // The reader returns how many bytes it consumed. Any other count than the full size means
        // the fields are out of step, so the values after it would prove nothing and the test
        // stops.
        ASSERT_EQ(ReadObject(loaded, bytes), bytes.size());
        // The expected numbers are those the object holds after both the read and this consistency
        // pass.
        loaded.CheckConsistency();
        EXPECT_EQ(c.loaded(loaded), c.expected);
    }
}

// Both cases read identical bytes, with buffer size 512 and requested size 64. Described as
// version 1, the requested size is taken from the buffer size and becomes 512; described as
// version 2, the stored 64 stands.
TEST_F(AudioManagerTest, SettingsTakeTheRequestedBufferFromTheBufferSizeWhenStoredAtVersionOne)
{
    struct Case
    {
        int16_t storedVersion;
        int32_t expectedRequested;
    };
    for (const Case& c : {Case{1, 512}, Case{2, 64}})
    {
        SCOPED_TRACE(c.storedVersion);
        AudioManager& source = MakeManager();
        source.SetDSPBufferSizeSetting(512);
        source.SetRequestedDSPBufferSize(64);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        TypeTree stored(kMemTempAlloc);
        GenerateObjectTree(source, stored);
        // Node 0 is the root, which carries the class version. Only this number changes between
        // the cases, so a different result can come from nothing else.
        stored.GetData().m_Nodes[0].m_Version = c.storedVersion;
        AudioManager& loaded = MakeManager();
        EXPECT_EQ(SafeReadObject(loaded, stored, bytes), bytes.size());
        EXPECT_EQ(loaded.GetDSPBufferSizeSetting(), 512);
        EXPECT_EQ(loaded.GetRequestedDSPBufferSize(), c.expectedRequested);
    }
}

// Covers both ways of reading the writer's bytes: straight through in field order, and guided by a
// type tree. Each must consume the whole buffer and restore all the settings.
TEST_F(AudioManagerTest, SettingsKeepEveryFieldWhenRoundTrippedThroughTheFileWriter)
{
    // This object and the converted one come straight from Object::Produce, so the test resets
    // them itself and destroys both at its end.
    AudioManager* source = Object::Produce<AudioManager>();
    source->Reset();
    MakeUnusual(*source);
    const ByteBuffer bytes = ToBuffer(WriteObjectData(*source, {}));
    AudioManager& streamed = MakeManager();
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    ExpectSameSettings(*source, streamed);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(*source, tree);
    AudioManager* converted = Object::Produce<AudioManager>();
    converted->Reset();
    EXPECT_EQ(SafeReadObject(*converted, tree, bytes), bytes.size());
    ExpectSameSettings(*source, *converted);
    DestroySingleObject(source);
    DestroySingleObject(converted);
}

// The names and their order are the stored format. Entries such as "Rolloff Scale" differ from the
// member style of the others and must keep their exact spelling.
TEST_F(AudioManagerTest, SettingsDescribeTheirFieldsInStoredOrder)
{
    AudioManager& manager = MakeManager();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(manager, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "AudioManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
        // Two bools stand before an int here. The align flag on the second one asks for padding
        // after it, so the int that follows starts on an aligned offset.
        if (std::string(child.Name()) == "m_VirtualizeEffects")
        {
            EXPECT_NE(child.GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
        }
    }
    const std::vector<std::string> expected = {
        "m_Volume:float",
        "Rolloff Scale:float",
        "Doppler Factor:float",
        "Default Speaker Mode:int",
        "m_SampleRate:int",
        "m_DSPBufferSize:int",
        "m_VirtualVoiceCount:int",
        "m_RealVoiceCount:int",
        "m_SpatializerPlugin:string",
        "m_AmbisonicDecoderPlugin:string",
        "m_DisableAudio:bool",
        "m_VirtualizeEffects:bool",
        "m_RequestedDSPBufferSize:int",
    };
    // Comparing whole vectors catches a missing, added, renamed, retyped or moved field alike.
    EXPECT_EQ(fields, expected);
}

TEST_F(AudioManagerTest, ResetGivesTheDefaultsAndForgetsTheDevices)
{
    AudioManager& manager = MakeManager();
    MakeUnusual(manager);
    AudioManager::DeviceIdentifier device;
    // One non-zero word is enough to make the identifier non-zero, so the IsZero check at the end
    // sees a real change.
    device.words[0] = 7;
    manager.SetPreferredOutputDevice(&device);
    manager.Reset();
    EXPECT_EQ(manager.GetVolume(), 1.0f);
    EXPECT_EQ(manager.GetRolloffScale(), 1.0f);
    EXPECT_EQ(manager.GetDopplerFactor(), 1.0f);
    EXPECT_EQ(manager.GetSpeakerMode(), 2);
    EXPECT_EQ(manager.GetSampleRate(), 0);
    EXPECT_EQ(manager.GetDSPBufferSizeSetting(), 0);
    EXPECT_EQ(manager.GetVirtualVoiceCount(), 512);
    EXPECT_EQ(manager.GetRealVoiceCount(), 32);
    EXPECT_TRUE(manager.GetSpatializerPlugin().empty());
    EXPECT_FALSE(manager.GetDisableAudio());
    EXPECT_TRUE(manager.GetVirtualizeEffects());
    EXPECT_EQ(manager.GetRequestedDSPBufferSize(), 0);
    EXPECT_TRUE(manager.GetPreferredOutputDevice().IsZero());
}
} // namespace AudioTests
