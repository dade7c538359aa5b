#include "StandIns/CoreMotion/CMMotionManager.h"

namespace CMMotionManagerCpp
{
MotionSensorsPresent s_Present;
CMAccelerometerData s_Accelerometer;
CMGyroData s_Gyro;
CMDeviceMotion s_DeviceMotion;
bool s_HasAccelerometer = false;
bool s_HasGyro = false;
bool s_HasDeviceMotion = false;
} // namespace CMMotionManagerCpp

bool CMMotionManager::isAccelerometerAvailable() const
{
    return CMMotionManagerCpp::s_Present.accelerometer;
}

bool CMMotionManager::isGyroAvailable() const
{
    return CMMotionManagerCpp::s_Present.gyro;
}

bool CMMotionManager::isDeviceMotionAvailable() const
{
    return CMMotionManagerCpp::s_Present.deviceMotion;
}

void CMMotionManager::startAccelerometerUpdates()
{
    m_AccelerometerActive = isAccelerometerAvailable();
}

void CMMotionManager::startGyroUpdates()
{
    m_GyroActive = isGyroAvailable();
}

void CMMotionManager::startDeviceMotionUpdates()
{
    m_DeviceMotionActive = isDeviceMotionAvailable();
}

const CMAccelerometerData* CMMotionManager::accelerometerData() const
{
    using namespace CMMotionManagerCpp;
    return m_AccelerometerActive && s_HasAccelerometer ? &s_Accelerometer : nullptr;
}

const CMGyroData* CMMotionManager::gyroData() const
{
    using namespace CMMotionManagerCpp;
    return m_GyroActive && s_HasGyro ? &s_Gyro : nullptr;
}

const CMDeviceMotion* CMMotionManager::deviceMotion() const
{
    using namespace CMMotionManagerCpp;
    return m_DeviceMotionActive && s_HasDeviceMotion ? &s_DeviceMotion : nullptr;
}

void SetMotionSensorsPresent(const MotionSensorsPresent& present)
{
    CMMotionManagerCpp::s_Present = present;
}

void ReportAccelerometerSample(const CMAccelerometerData& sample)
{
    CMMotionManagerCpp::s_Accelerometer = sample;
    CMMotionManagerCpp::s_HasAccelerometer = true;
}

void ReportGyroSample(const CMGyroData& sample)
{
    CMMotionManagerCpp::s_Gyro = sample;
    CMMotionManagerCpp::s_HasGyro = true;
}

void ReportDeviceMotionSample(const CMDeviceMotion& sample)
{
    CMMotionManagerCpp::s_DeviceMotion = sample;
    CMMotionManagerCpp::s_HasDeviceMotion = true;
}

void ResetMotionSensors()
{
    using namespace CMMotionManagerCpp;
    s_Present = MotionSensorsPresent();
    s_HasAccelerometer = s_HasGyro = s_HasDeviceMotion = false;
}
