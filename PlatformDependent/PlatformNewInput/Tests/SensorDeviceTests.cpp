/*
 * Checks which motion sensors become devices, how those devices answer commands, and how samples
 * become state events. With StartQueued a reported sample is only posted to g_Blocks; RunBlocks
 * then lets it queue events in the module, and Drain collects them. Keeping these steps apart lets
 * a test disable or remove a device while a sample is still waiting. With every sensor present and
 * no controller, the accelerometer, gyroscope, gravity, attitude and linear acceleration have ids
 * 1 to 5.
 */
#include "PlatformDependent/PlatformNewInput/NewInputSensors.h"
#include "PlatformDependent/PlatformNewInput/Tests/NewInputPlatformTestSupport.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <functional>

using namespace NewInputPlatformTest;
using iphone::NewInput::SensorDevice;
namespace SensorCommand = iphone::NewInput::SensorCommand;

namespace
{

// The main queue of these tests: blocks wait until the test runs them.
std::vector<std::function<void()>> g_Blocks;

// Returns how many blocks ran, which tells a sample that was never posted from one that was posted
// and then ignored.
size_t RunBlocks()
{
    std::vector<std::function<void()>> blocks;
    // The list is emptied before anything runs, so a block that posts another cannot disturb the
    // loop; the new one waits for the next call.
    blocks.swap(g_Blocks);
    for (const std::function<void()>& block : blocks)
        block();
    return blocks.size();
}

// For the commands that take no buffer. The result is 1 when the command was carried out and -1
// when it was refused.
int64_t Command(SensorDevice& device, uint32_t command)
{
    return device.ExecuteCommand(command, nullptr, 0);
}

bool QueryEnabled(SensorDevice& device)
{
    // Starts as neither 0 nor 1, so a command that writes nothing cannot pass for an enabled
    // sensor.
    uint8_t enabled = 7;
    EXPECT_EQ(device.ExecuteCommand(SensorCommand::kQueryEnabled, &enabled, 1), 1);
    return enabled == 1;
}
} // namespace

class SensorDeviceTest : public PlatformBackendFixture
{
protected:
    SensorDeviceTest() { g_Blocks.clear(); }
    // Runs before the base destructor destroys the back end, so no waiting block is left over for
    // a later test.
    ~SensorDeviceTest() override { g_Blocks.clear(); }

    // Like Start, but with a main queue that the test runs by hand.
    iphone::NewInput::NewInputBackend& StartQueued()
    {
        iphone::NewInput::NewInputPlatform platform = TestPlatform();
        platform.mainQueue = [](std::function<void()> block) { g_Blocks.push_back(std::move(block)); };
        m_Backend = std::make_unique<iphone::NewInput::NewInputBackend>(m_Module, platform);
        m_Backend->Initialize();
        return *m_Backend;
    }
    std::string Type(uint16_t deviceId)
    {
        rapidjson::Document description;
        description.Parse(Description(deviceId).c_str());
        return description.IsObject() ? description["type"].GetString() : "";
    }
};

TEST_F(SensorDeviceTest, AMissingSensorRegistersNoDeviceAndLaterIdsShiftDown)
{
    struct Case
    {
        MotionSensorsPresent present;
        std::vector<std::string> types;
    };
    // Device motion stands for three devices: gravity, attitude and linear acceleration. The
    // keyboard therefore has id 6 with everything present, 5 without the gyroscope, and 1 without
    // any sensor.
    const Case cases[] = {
        {{true, true, true}, {"Accelerometer", "Gyroscope", "Gravity", "Attitude", "LinearAcceleration", "Keyboard"}},
        {{true, false, true}, {"Accelerometer", "Gravity", "Attitude", "LinearAcceleration", "Keyboard", "Touchscreen"}},
        {{false, false, false}, {"Keyboard", "Touchscreen", "Keyboard"}},
    };
    for (const Case& c : cases)
    {
        // The second type differs in all three cases, while the first one does not.
        SCOPED_TRACE(c.types[1]);
        // Must come before Initialize, which decides from it which devices to register.
        SetMotionSensorsPresent(c.present);
        ::NewInputBackend module;
        iphone::NewInput::NewInputBackend backend(module, TestPlatform());
        backend.Initialize();
        for (size_t i = 0; i < c.types.size(); ++i)
        {
            rapidjson::Document description;
            description.Parse(module.GetDeviceDescription(uint16_t(i + 1)));
            EXPECT_EQ(c.types[i], description["type"].GetString()) << "device " << i + 1;
        }
        // The getters return null for a sensor that is not there, so callers have to check.
        EXPECT_EQ(backend.GetGyroscope() != nullptr, c.present.gyro);
        EXPECT_EQ(backend.GetAccelerometer() != nullptr, c.present.accelerometer);
        EXPECT_EQ(backend.GetMotion() != nullptr, c.present.deviceMotion);
    }
}

TEST_F(SensorDeviceTest, CommandsTakeTheirBufferSizesExactlyAndActOnTheSensor)
{
    iphone::NewInput::NewInputBackend& backend = Start();
    SensorDevice* const devices[] = {backend.GetAccelerometer(), backend.GetGyroscope(), backend.GetMotion()};
    for (SensorDevice* device : devices)
    {
        ASSERT_NE(device, nullptr);
        EXPECT_FALSE(QueryEnabled(*device));
        EXPECT_EQ(Command(*device, SensorCommand::kEnable), 1);
        EXPECT_TRUE(QueryEnabled(*device));

        uint8_t wide[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        // The query wants exactly one byte; a larger buffer is refused too, not partly filled.
        EXPECT_EQ(device->ExecuteCommand(SensorCommand::kQueryEnabled, wide, 8), -1);
        for (uint8_t byte : wide)
            EXPECT_EQ(byte, 9) << "a refused command writes nothing";
        float frequency = 50.0f;
        EXPECT_EQ(device->ExecuteCommand(SensorCommand::kSetSamplingFrequency, &frequency, 4), 1);
        float read = 0.0f;
        EXPECT_EQ(device->ExecuteCommand(SensorCommand::kQuerySamplingFrequency, &read, 4), 1);
        EXPECT_NEAR(read, 50.0f, 1e-3f);
        frequency = 20.0f;
        // A frequency is a 4-byte float, so 8 bytes are refused here and 3 in the query below.
        // Reading 50 back afterwards shows that the refused set changed nothing.
        EXPECT_EQ(device->ExecuteCommand(SensorCommand::kSetSamplingFrequency, wide, 8), -1);
        EXPECT_EQ(device->ExecuteCommand(SensorCommand::kQuerySamplingFrequency, wide, 3), -1);
        EXPECT_EQ(device->ExecuteCommand(SensorCommand::kQuerySamplingFrequency, &read, 4), 1);
        EXPECT_NEAR(read, 50.0f, 1e-3f);
        // A code the device does not know is refused, even with a buffer of a size that other
        // commands accept.
        EXPECT_EQ(device->ExecuteCommand(InputFourCC('R', 'S', 'E', 'T'), &read, 4), -1);

        EXPECT_EQ(Command(*device, SensorCommand::kDisable), 1);
        EXPECT_FALSE(QueryEnabled(*device));
    }
}

TEST_F(SensorDeviceTest, SamplesArriveOnTheMainQueueAsStateEventsOnceEnabled)
{
    iphone::NewInput::NewInputBackend& backend = StartQueued();
    // Before an enable nothing is sampled.
    ReportAccelerometerSample(CMAccelerometerData{{1.0, 2.0, 3.0}, 95.0});
    // No block at all was posted, so the sample was stopped at the sensor and not filtered later.
    EXPECT_EQ(RunBlocks(), 0u);
    Command(*backend.GetAccelerometer(), SensorCommand::kEnable);
    Command(*backend.GetGyroscope(), SensorCommand::kEnable);
    ReportAccelerometerSample(CMAccelerometerData{{0.5, -1.0, 0.25}, 95.0});
    ReportGyroSample(CMGyroData{{3.0, 0.0, -3.0}, 99.0});
    EXPECT_TRUE(Drain().empty()) << "nothing before the main queue runs";
    EXPECT_EQ(RunBlocks(), 2u);
    const std::vector<Bytes> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    // The time is moved to the engine's clock: 95 - 90 = 5 here, and 99 - 90 = 9 for the
    // gyroscope.
    Bytes accel = StateHeader(InputFourCC('A', 'C', 'C', 'L'), 36, 1, 5.0, 1);
    Put(accel, 24, 0.5f);
    Put(accel, 28, -1.0f);
    Put(accel, 32, 0.25f);
    EXPECT_EQ(events[0], accel);
    Bytes gyro = StateHeader(InputFourCC('G', 'Y', 'R', 'O'), 36, 2, 9.0, 2);
    // The y value at offset 28 is 0, which the zero-filled buffer already holds.
    Put(gyro, 24, 3.0f);
    Put(gyro, 32, -3.0f);
    EXPECT_EQ(events[1], gyro);

    // A sample still waiting when its updates stop is dropped.
    ReportAccelerometerSample(CMAccelerometerData{{0.5, -1.0, 0.25}, 96.0});
    Command(*backend.GetAccelerometer(), SensorCommand::kDisable);
    // The block was posted before the disable and still runs, so the check for stopped updates has
    // to happen inside it, not only when a sample arrives.
    EXPECT_EQ(RunBlocks(), 1u);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(SensorDeviceTest, ADeviceMotionSampleQueuesThreeEventsLinearAccelerationFirst)
{
    iphone::NewInput::NewInputBackend& backend = StartQueued();
    // The attitude device's enable starts the whole device motion.
    Command(*backend.GetMotion(), SensorCommand::kEnable);
    CMDeviceMotion motion;
    motion.attitude = CMQuaternion{0.1, 0.2, 0.3, 0.9};
    motion.gravity = CMAcceleration{0.0, -1.0, 0.0};
    motion.userAcceleration = CMAcceleration{0.5, 0.0, 0.0};
    motion.timestamp = 98.0;
    ReportDeviceMotionSample(motion);
    RunBlocks();
    const std::vector<Bytes> events = Drain();
    ASSERT_EQ(events.size(), 3u);
    // Gravity 3, attitude 4, linear acceleration 5.
    Bytes linear = StateHeader(InputFourCC('L', 'A', 'C', 'C'), 36, 5, 8.0, 1);
    Put(linear, 24, 0.5f);
    // Four floats at 24 to 39 make this event 40 bytes long; the three-axis events have 36. All
    // three share the time 98 - 90 = 8.
    Bytes attitude = StateHeader(InputFourCC('A', 'T', 'T', 'D'), 40, 4, 8.0, 2);
    Put(attitude, 24, 0.1f);
    Put(attitude, 28, 0.2f);
    Put(attitude, 32, 0.3f);
    Put(attitude, 36, 0.9f);
    Bytes gravity = StateHeader(InputFourCC('G', 'R', 'V', ' '), 36, 3, 8.0, 3);
    Put(gravity, 28, -1.0f);
    EXPECT_EQ(events[0], linear);
    EXPECT_EQ(events[1], attitude);
    EXPECT_EQ(events[2], gravity);

    Command(*backend.GetMotion(), SensorCommand::kDisable);
    ReportDeviceMotionSample(motion);
    RunBlocks();
    EXPECT_TRUE(Drain().empty()) << "disabling one device stops all three";
}

TEST_F(SensorDeviceTest, ShutdownRemovesTheSensorDevicesGravityFirstAndStopsTheirUpdates)
{
    iphone::NewInput::NewInputBackend& backend = StartQueued();
    Command(*backend.GetMotion(), SensorCommand::kEnable);
    // Posted but not yet run, so this sample is still waiting when its device goes away.
    ReportDeviceMotionSample(CMDeviceMotion());
    backend.ShutdownSensors();
    EXPECT_EQ(backend.GetMotion(), nullptr);
    RunBlocks(); // the sample posted before the shutdown finds no device
    const std::vector<Bytes> events = Drain();
    // Five removals and no state event: the late sample added nothing.
    ASSERT_EQ(events.size(), 5u);
    // The removals are queued in the order of the device ids.
    const uint16_t removed[] = {1, 2, 3, 4, 5};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(EventType(events[i]), kDREM);
        EXPECT_EQ(DeviceId(events[i]), removed[i]);
        // A removal is the bare header without any data after it.
        EXPECT_EQ(events[i].size(), 20u);
    }
}
