#include "PlatformDependent/iPhonePlayer/MotionInput.h"

#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <mutex>

namespace MotionInputCpp
{
float s_GyroRate[3] = {};
float s_DeviceRate[3] = {};
float s_UserAcceleration[3] = {};
float s_Gravity[3] = {};
float s_Attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};

std::mutex s_AccelerationMutex;
AccelerationEvent s_Events[kMaxAccelerationEvents]; // guarded by s_AccelerationMutex
uint32_t s_EventCount = 0;                          // guarded by s_AccelerationMutex
float s_Current[3] = {};                            // guarded by s_AccelerationMutex
double s_LastTimestamp = -1.0;                      // guarded by s_AccelerationMutex
uint32_t s_FilledInFrame = 0;                       // guarded by s_AccelerationMutex
bool (*s_GyroAvailability)() = nullptr;

void Store(float* target, float x, float y, float z)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void ClearLocked()
{
    s_EventCount = 0;
    Store(s_Current, 0.0f, 0.0f, 0.0f);
}
} // namespace MotionInputCpp

void SetGyroRotationRate(float x, float y, float z)
{
    MotionInputCpp::Store(MotionInputCpp::s_GyroRate, x, y, z);
}

void SetDeviceRotationRate(float x, float y, float z)
{
    MotionInputCpp::Store(MotionInputCpp::s_DeviceRate, x, y, z);
}

void SetUserAcceleration(float x, float y, float z)
{
    MotionInputCpp::Store(MotionInputCpp::s_UserAcceleration, x, y, z);
}

void SetGravity(float x, float y, float z)
{
    MotionInputCpp::Store(MotionInputCpp::s_Gravity, x, y, z);
}

void SetAttitude(float x, float y, float z, float w)
{
    float* attitude = MotionInputCpp::s_Attitude;
    attitude[0] = x;
    attitude[1] = y;
    attitude[2] = z;
    attitude[3] = w;
}

void GetAttitude(float& x, float& y, float& z, float& w)
{
    const float* attitude = MotionInputCpp::s_Attitude;
    x = attitude[0];
    y = attitude[1];
    z = attitude[2];
    w = attitude[3];
}

void RecordAccelerationEvent(float x, float y, float z, double timestamp)
{
    using namespace MotionInputCpp;
    std::lock_guard<std::mutex> lock(s_AccelerationMutex);
    const uint32_t frame = GetTouchFrame();
    if (frame != s_FilledInFrame)
        ClearLocked();
    if (s_EventCount < kMaxAccelerationEvents)
    {
        AccelerationEvent& event = s_Events[s_EventCount++];
        event.x = x;
        event.y = y;
        event.z = z;
        event.deltaTime = s_LastTimestamp > 0.0 ? static_cast<float>(timestamp - s_LastTimestamp) : 0.0f;
    }
    Store(s_Current, x, y, z);
    s_LastTimestamp = timestamp;
    s_FilledInFrame = frame;
}

void ClearAccelerationEvents()
{
    std::lock_guard<std::mutex> lock(MotionInputCpp::s_AccelerationMutex);
    MotionInputCpp::ClearLocked();
}

uint32_t GetAccelerationEventCount()
{
    std::lock_guard<std::mutex> lock(MotionInputCpp::s_AccelerationMutex);
    return MotionInputCpp::s_EventCount;
}

bool GetAccelerationEvent(uint32_t index, AccelerationEvent& out)
{
    using namespace MotionInputCpp;
    std::lock_guard<std::mutex> lock(s_AccelerationMutex);
    if (index >= s_EventCount)
        return false;
    out = s_Events[index];
    return true;
}

void GetCurrentAcceleration(float& x, float& y, float& z)
{
    using namespace MotionInputCpp;
    std::lock_guard<std::mutex> lock(s_AccelerationMutex);
    x = s_Current[0];
    y = s_Current[1];
    z = s_Current[2];
}

bool IsGyroAvailable()
{
    return MotionInputCpp::s_GyroAvailability != nullptr && MotionInputCpp::s_GyroAvailability();
}

void SetGyroAvailabilityQuery(bool (*query)())
{
    MotionInputCpp::s_GyroAvailability = query;
}
