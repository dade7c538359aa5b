// The system's life cycle and configuration: calls before init, init twice, close then init on the
// same system, release; the output attempts' failure injections; results and their texts.
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

#include <cstring>
#include <string>

namespace AudioKitTests
{
using namespace AudioKit;

TEST(AudioKitResults, TextsCoverEveryResultWhenAskedInRangeAndBeyond)
{
    EXPECT_STREQ("No errors.", ErrorString(kResultOk));
    EXPECT_STREQ("File not found.", ErrorString(kResultFileNotFound));
    EXPECT_STREQ("Not enough memory or resources.", ErrorString(kResultMemory));
    // Since 96 answers the fallback text and the loop below forbids that text for its results,
    // kResultCount cannot be above 96.
    EXPECT_STREQ("Unknown error.", ErrorString(96));
    EXPECT_STREQ("Unknown error.", ErrorString(-1));
    for (Result r = 0; r < kResultCount; ++r)
    {
        SCOPED_TRACE(r);
        // More than five characters and not the fallback, so a result added without a text of its
        // own fails here.
        EXPECT_GT(std::strlen(ErrorString(r)), 5u);
        EXPECT_STRNE("Unknown error.", ErrorString(r));
    }
}

class AudioKitLifeCycle : public KitFixture
{
};

TEST_F(AudioKitLifeCycle, CallsAnswerTheStateResultWhenMadeBeforeInitTwiceAndAfterClose)
{
    // Created without Start, because the first pass over the rows needs a system that has not been
    // initialised.
    ASSERT_EQ(kResultOk, System_Create(&m_System));
    ChannelGroup* master = nullptr;
    Sound* sound = nullptr;
    uint32_t hi = 0, lo = 0;
    // One call with the result it must give in each of the three states. The functions read
    // m_System when they run, so the same rows serve all three passes.
    struct Row
    {
        const char* what;
        std::function<Result()> call;
        Result beforeInit, afterInit, afterClose;
    };
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    // The order matters in two ways: `close` stands last, and the setters leave their values
    // behind for the init that follows. The missing file shows that createSound looks at the
    // system's state before it looks for the file.
    const Row rows[] = {
        {"update", [&] { return m_System->update(); }, kResultUninitialized, kResultOk, kResultUninitialized},
        {"getMasterChannelGroup", [&] { return m_System->getMasterChannelGroup(&master); }, kResultUninitialized, kResultOk,
         kResultUninitialized},
        {"getDSPClock", [&] { return m_System->getDSPClock(&hi, &lo); }, kResultUninitialized, kResultOk, kResultUninitialized},
        {"createSound", [&] { return m_System->createSound("missing.ogg", kModeDefault, &info, &sound); }, kResultUninitialized,
         kResultFileNotFound, kResultUninitialized},
        {"setSpeakerMode", [&] { return m_System->setSpeakerMode(kSpeakerModeStereo); }, kResultOk, kResultInitialized, kResultOk},
        {"setDSPBufferSize", [&] { return m_System->setDSPBufferSize(512, 4); }, kResultOk, kResultInitialized, kResultOk},
        {"setSoftwareChannels", [&] { return m_System->setSoftwareChannels(16); }, kResultOk, kResultInitialized, kResultOk},
        {"setOutput", [&] { return m_System->setOutput(kOutputTypeNoSound); }, kResultOk, kResultInitialized, kResultOk},
        {"close", [&] { return m_System->close(); }, kResultOk, kResultOk, kResultOk},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.beforeInit, row.call());
    }
    ASSERT_EQ(kResultOk, m_System->init(8, 0, nullptr));
    EXPECT_EQ(kResultInitialized, m_System->init(8, 0, nullptr));
    for (const Row& row : rows)
    {
        // Running this row now would close the system and turn the remaining checks into checks of
        // a closed one. The close gets its own line after the loop.
        if (std::strcmp(row.what, "close") == 0)
            continue;
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.afterInit, row.call());
    }
    ASSERT_EQ(kResultOk, m_System->close());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.afterClose, row.call());
    }
    // The same system starts again, with a fresh clock and master group.
    ASSERT_EQ(kResultOk, m_System->init(8, 0, nullptr));
    EXPECT_EQ(kResultOk, m_System->mixBlocks(2));
    EXPECT_EQ(kResultOk, m_System->getDSPClock(&hi, &lo));
    uint32_t length = 0;
    EXPECT_EQ(kResultOk, m_System->getDSPBufferSize(&length, nullptr));
    EXPECT_EQ(512u, length); // the rows set it while closed
    EXPECT_EQ(0u, hi);
    // Two blocks of 512 give 1024. Frames counted before the close would make it larger, so the
    // clock did start from zero.
    EXPECT_EQ(2 * length, lo);
    EXPECT_EQ(kResultOk, m_System->release());
    // Already released, so the pointer is cleared to keep the fixture from releasing it a second
    // time.
    m_System = nullptr;
}

TEST_F(AudioKitLifeCycle, InitFailsAsInjectedWhenTheNormalAndSafeAttemptsFail)
{
    // How many inits are to fail and whether the no-sound output fails too, followed by the
    // results of three inits in a row on one system.
    struct Row
    {
        int32_t failingInits;
        bool noSoundFails;
        Result first, second, noSound;
    };
    // With one failing init the second attempt starts the system, and the third is refused because
    // it already runs. With two, the third attempt uses the no-sound output and fails only if that
    // was injected as well.
    const Row rows[] = {
        {0, false, kResultOk, kResultInitialized, kResultInitialized},
        {1, false, kResultOutputInit, kResultOk, kResultInitialized},
        {2, false, kResultOutputInit, kResultOutputInit, kResultOk},
        {2, true, kResultOutputInit, kResultOutputInit, kResultOutputInit},
    };
    for (const Row& row : rows)
    {
        // Both settings in one number for the failure message: 21 means two failing inits with the
        // no-sound output failing too.
        SCOPED_TRACE(row.failingInits * 10 + row.noSoundFails);
        AudioKitSettings settings;
        settings.failingInits = row.failingInits;
        settings.initsFailNoSound = row.noSoundFails;
        SetSettings(settings);
        System* system = nullptr;
        ASSERT_EQ(kResultOk, System_Create(&system));
        EXPECT_EQ(row.first, system->init(8, 0, nullptr));
        EXPECT_EQ(row.second, system->init(8, 0, nullptr));
        // The output is switched only when neither attempt started the system; on a running one
        // setOutput would be refused.
        if (row.second != kResultOk && row.first != kResultOk)
        {
            ASSERT_EQ(kResultOk, system->setOutput(kOutputTypeNoSound));
        }
        EXPECT_EQ(row.noSound, system->init(8, 0, nullptr));
        // Releasing succeeds even in the last row, where the system never started.
        EXPECT_EQ(kResultOk, system->release());
    }
}

TEST_F(AudioKitLifeCycle, ConfigurationIsReadBackWhenSetBeforeInit)
{
    AudioKitSettings settings;
    settings.driverCount = 2;
    std::snprintf(settings.drivers[1].name, sizeof(settings.drivers[1].name), "%s", "Second");
    settings.drivers[1].guid.data1 = 0x1234;
    settings.drivers[1].speakerMode = kSpeakerModeMono;
    // With this set, the mode 5 passed below is refused with an output format error, while stereo
    // is still accepted.
    settings.refuseSpeakerMode = true;
    SetSettings(settings);
    ASSERT_EQ(kResultOk, System_Create(&m_System));
    uint32_t version = 0;
    EXPECT_EQ(kResultOk, m_System->getVersion(&version));
    EXPECT_EQ(kVersion, version);
    int32_t drivers = 0;
    EXPECT_EQ(kResultOk, m_System->getNumDrivers(&drivers));
    EXPECT_EQ(2, drivers);
    char name[64];
    Guid guid;
    EXPECT_EQ(kResultOk, m_System->getDriverInfo(1, name, sizeof(name), &guid));
    EXPECT_STREQ("Second", name);
    EXPECT_EQ(0x1234u, guid.data1);
    int32_t speakerMode = 0, rate = 0;
    uint32_t caps = 1;
    EXPECT_EQ(kResultOk, m_System->getDriverCaps(1, &caps, &rate, &speakerMode));
    EXPECT_EQ(kSpeakerModeMono, speakerMode);
    EXPECT_EQ(48000, rate);
    // Two drivers have the indices 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(kResultInvalidParam, m_System->getDriverInfo(2, name, sizeof(name), &guid));
    EXPECT_EQ(kResultOk, m_System->setDriver(1));
    EXPECT_EQ(kResultOutputFormat, m_System->setSpeakerMode(5));
    EXPECT_EQ(kResultOk, m_System->setSpeakerMode(kSpeakerModeStereo));
    uint32_t length = 0;
    int32_t buffers = 0;
    EXPECT_EQ(kResultOk, m_System->getDSPBufferSize(&length, &buffers));
    // The block length when nothing has set it.
    EXPECT_EQ(1024u, length);
    int32_t softwareRate = 0;
    // Null is accepted for values the caller does not want, here and after the init.
    EXPECT_EQ(kResultOk, m_System->getSoftwareFormat(&softwareRate, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(48000, softwareRate);
    AdvancedSettings advanced;
    advanced.cbsize = sizeof(advanced);
    advanced.stackSizeStream = 0x20000;
    advanced.stackSizeMixer = 0x100000;
    EXPECT_EQ(kResultOk, m_System->setAdvancedSettings(&advanced));
    AdvancedSettings back;
    back.cbsize = sizeof(back);
    EXPECT_EQ(kResultOk, m_System->getAdvancedSettings(&back));
    EXPECT_EQ(0x100000u, back.stackSizeMixer);
    // The caller states the record's size in cbsize, and a size that does not match is refused,
    // not read in part.
    advanced.cbsize = 12;
    EXPECT_EQ(kResultInvalidParam, m_System->setAdvancedSettings(&advanced));
    EXPECT_EQ(kResultOk, m_System->setStreamBufferSize(64000, kTimeUnitRawBytes));
    ASSERT_EQ(kResultOk, m_System->init(8, 0, nullptr));
    int32_t outputs = 0;
    EXPECT_EQ(kResultOk, m_System->getSoftwareFormat(nullptr, nullptr, &outputs, nullptr, nullptr, nullptr));
    // Two channels come from the stereo mode set above, although the chosen driver describes
    // itself as mono.
    EXPECT_EQ(2, outputs);
}

TEST_F(AudioKitLifeCycle, DeviceListCallbackRunsInsideTheUpdateItIsInjectedAt)
{
    AudioKitSettings settings;
    settings.deviceListChangeAtUpdate = 3;
    Start(256, 64, settings);
    // The callback can capture nothing, so it reports through statics. They are reset below,
    // because they would keep their values if the test ran again in the same process.
    static int s_Calls;
    static int32_t s_Type;
    s_Calls = 0;
    s_Type = -1;
    ASSERT_EQ(kResultOk, m_System->setCallback([](System*, int32_t type, void*, void*) {
        ++s_Calls;
        s_Type = type;
        return kResultOk;
    }));
    // Five updates with the change set for the third: two more follow it, so a count of 1 shows
    // that it is raised once and not repeated.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(kResultOk, m_System->update());
    EXPECT_EQ(1, s_Calls);
    EXPECT_EQ(kSystemCallbackDeviceListChanged, s_Type);
}
} // namespace AudioKitTests
