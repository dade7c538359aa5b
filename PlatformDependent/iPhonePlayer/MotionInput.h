#pragma once
// The motion values the shell reports when it samples its sensors (Classes/iPhone_Sensors.h, each
// frame once its sensors started), and the frame's acceleration events; at rest until then.
//
// Threads: the acceleration list is guarded by its mutex (any thread); the rest is main thread.
#include <cstdint>

struct AccelerationEvent
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float deltaTime = 0.0f; // seconds since the previous sample; 0 for the first of the process
};

constexpr uint32_t kMaxAccelerationEvents = 120;

void SetGyroRotationRate(float x, float y, float z);
void SetDeviceRotationRate(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetAttitude(float x, float y, float z, float w);
void GetAttitude(float& x, float& y, float& z, float& w);

// Appends a sample to the frame's list (emptied first when the touch frame moved on since it was
// last filled); past 120 events the sample is dropped but still becomes the current acceleration.
void RecordAccelerationEvent(float x, float y, float z, double timestamp);
// Empties the list and sets the current acceleration to zero.
void ClearAccelerationEvents();
uint32_t GetAccelerationEventCount();
bool GetAccelerationEvent(uint32_t index, AccelerationEvent& out);
void GetCurrentAcceleration(float& x, float& y, float& z);
// The shell's sensors answer whether the device has a gyroscope, once they start (false before).
bool IsGyroAvailable();
void SetGyroAvailabilityQuery(bool (*query)());
