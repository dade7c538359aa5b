#pragma once
// A platform back end over an engine back end of its own, with a fixed clock (now 10 s, platform uptime
// 100 s: a timestamp t becomes t - 90), a 100 x 200 point main view on a 300 x 600 pixel screen, and
// the expected records written field by field at the offsets of the event tables.
#include "Modules/NewInput/NewInputBackend.h"
#include "Modules/NewInput/Tests/NewInputTestSupport.h"
#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/CoreMotion/CMMotionManager.h"
#include "StandIns/GameController/GCController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace NewInputPlatformTest
{
using Bytes = std::vector<uint8_t>;
constexpr double kNow = 10.0;
constexpr double kUptime = 100.0;
constexpr uint32_t kDREM = InputFourCC('D', 'R', 'E', 'M');

inline bool g_StylusSupported = false;

inline iphone::NewInput::NewInputPlatform TestPlatform()
{
    iphone::NewInput::NewInputPlatform platform;
    platform.isStylusSupported = [] { return g_StylusSupported; };
    platform.now = [] { return kNow; };
    platform.systemUptime = [] { return kUptime; };
    platform.mainViewSize = [](float& width, float& height) {
        width = 100.0f;
        height = 200.0f;
    };
    platform.screenSize = [](float& width, float& height) {
        width = 300.0f;
        height = 600.0f;
    };
    return platform;
}

template <class T> void Put(Bytes& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// The 20-byte header; the event id is the module's running count.
inline Bytes Header(uint32_t type, uint16_t size, uint16_t deviceId, double time, uint32_t eventId)
{
    Bytes bytes(size, 0);
    Put(bytes, 0, type);
    Put(bytes, 4, size);
    Put(bytes, 6, deviceId);
    Put(bytes, 8, time);
    Put(bytes, 16, eventId);
    return bytes;
}

inline Bytes StateHeader(uint32_t format, uint16_t size, uint16_t deviceId, double time, uint32_t eventId)
{
    Bytes bytes = Header(InputFourCC('S', 'T', 'A', 'T'), size, deviceId, time, eventId);
    Put(bytes, 20, format);
    return bytes;
}

inline uint32_t EventType(const Bytes& event)
{
    return NewInputTest::Read<uint32_t>(event.data(), 0);
}
inline uint32_t StateFormat(const Bytes& event)
{
    return NewInputTest::Read<uint32_t>(event.data(), 20);
}
inline uint16_t DeviceId(const Bytes& event)
{
    return NewInputTest::Read<uint16_t>(event.data(), 6);
}

// Every test starts with no controllers, every sensor present, no samples, and no pen.
class PlatformBackendFixture : public testing::Test
{
protected:
    PlatformBackendFixture()
    {
        g_StylusSupported = false;
        ResetMotionSensors();
        GCController::DisconnectAll();
        SetGameControllerFrameworkPresent(true);
    }
    ~PlatformBackendFixture() override
    {
        m_Backend.reset();
        GCController::DisconnectAll();
        ResetMotionSensors();
    }

    // The back end made and initialized; the module's start-up events (none) drained.
    iphone::NewInput::NewInputBackend& Start()
    {
        m_Backend = std::make_unique<iphone::NewInput::NewInputBackend>(m_Module, TestPlatform());
        EXPECT_TRUE(m_Backend->Initialize());
        return *m_Backend;
    }
    std::vector<Bytes> Drain() { return NewInputTest::Drain(m_Module); }
    std::string Description(uint16_t deviceId)
    {
        const char* description = m_Module.GetDeviceDescription(deviceId);
        return description != nullptr ? description : "";
    }

    LogCapture m_Log;
    ::NewInputBackend m_Module;
    std::unique_ptr<iphone::NewInput::NewInputBackend> m_Backend;
};
} // namespace NewInputPlatformTest
