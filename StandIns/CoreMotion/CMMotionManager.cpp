#include "StandIns/CoreMotion/CMMotionManager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace CMMotionManagerCpp
{
// The live managers, for the samples' handlers and for a posted block to find its manager again.
std::vector<CMMotionManager*>& Managers()
{
    static std::vector<CMMotionManager*> s_Managers;
    return s_Managers;
}
uint64_t s_NextId = 1;
uint64_t s_NextSerial = 1;

MotionSensorsPresent s_Present;
CMAccelerometerData s_Accelerometer;
CMGyroData s_Gyro;
CMDeviceMotion s_DeviceMotion;
bool s_HasAccelerometer = false;
bool s_HasGyro = false;
bool s_HasDeviceMotion = false;
} // namespace CMMotionManagerCpp

CMMotionManager::CMMotionManager() : m_Id(CMMotionManagerCpp::s_NextId++)
{
    CMMotionManagerCpp::Managers().push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    std::vector<CMMotionManager*>& managers = CMMotionManagerCpp::Managers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    // The list's memory goes with the last manager: the host's memory checks see nothing left over.
    if (managers.empty())
        std::vector<CMMotionManager*>().swap(managers);
}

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

void CMMotionManager::stopAccelerometerUpdates()
{
    m_AccelerometerActive = false;
    m_AccelerometerUpdates = {};
}

void CMMotionManager::startGyroUpdates()
{
    m_GyroActive = isGyroAvailable();
}

void CMMotionManager::stopGyroUpdates()
{
    m_GyroActive = false;
    m_GyroUpdates = {};
}

void CMMotionManager::startDeviceMotionUpdates()
{
    m_DeviceMotionActive = isDeviceMotionAvailable();
}

void CMMotionManager::stopDeviceMotionUpdates()
{
    m_DeviceMotionActive = false;
    m_DeviceMotionUpdates = {};
}

void CMMotionManager::startAccelerometerUpdatesToQueue(CMQueue queue, CMAccelerometerHandler handler)
{
    startAccelerometerUpdates();
    m_AccelerometerUpdates = {std::move(queue), std::move(handler), CMMotionManagerCpp::s_NextSerial++};
}

void CMMotionManager::startGyroUpdatesToQueue(CMQueue queue, CMGyroHandler handler)
{
    startGyroUpdates();
    m_GyroUpdates = {std::move(queue), std::move(handler), CMMotionManagerCpp::s_NextSerial++};
}

void CMMotionManager::startDeviceMotionUpdatesToQueue(CMQueue queue, CMDeviceMotionHandler handler)
{
    startDeviceMotionUpdates();
    m_DeviceMotionUpdates = {std::move(queue), std::move(handler), CMMotionManagerCpp::s_NextSerial++};
}

template <class Sample, class Handler>
void CMMotionManager::Post(Updates<Handler> CMMotionManager::*updates, bool CMMotionManager::*active,
                           const Sample& sample)
{
    // A copy of the list: a handler run at once may start or stop another manager's updates.
    const std::vector<CMMotionManager*> managers = CMMotionManagerCpp::Managers();
    for (CMMotionManager* manager : managers)
    {
        const Updates<Handler>& own = manager->*updates;
        if (!(manager->*active) || !own.handler || !own.queue)
            continue;
        const uint64_t id = manager->m_Id;
        const uint64_t serial = own.serial;
        own.queue([id, serial, updates, sample]() {
            for (CMMotionManager* live : CMMotionManagerCpp::Managers())
                if (live->m_Id == id && (live->*updates).serial == serial && (live->*updates).handler)
                {
                    // The handler may stop the updates: it runs from a copy.
                    const Handler handler = (live->*updates).handler;
                    handler(sample);
                    return;
                }
        });
    }
}

void CMMotionManager::DeliverAccelerometer(const CMAccelerometerData& sample)
{
    Post(&CMMotionManager::m_AccelerometerUpdates, &CMMotionManager::m_AccelerometerActive, sample);
}

void CMMotionManager::DeliverGyro(const CMGyroData& sample)
{
    Post(&CMMotionManager::m_GyroUpdates, &CMMotionManager::m_GyroActive, sample);
}

void CMMotionManager::DeliverDeviceMotion(const CMDeviceMotion& sample)
{
    Post(&CMMotionManager::m_DeviceMotionUpdates, &CMMotionManager::m_DeviceMotionActive, sample);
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
    CMMotionManager::DeliverAccelerometer(sample);
}

void ReportGyroSample(const CMGyroData& sample)
{
    CMMotionManagerCpp::s_Gyro = sample;
    CMMotionManagerCpp::s_HasGyro = true;
    CMMotionManager::DeliverGyro(sample);
}

void ReportDeviceMotionSample(const CMDeviceMotion& sample)
{
    CMMotionManagerCpp::s_DeviceMotion = sample;
    CMMotionManagerCpp::s_HasDeviceMotion = true;
    CMMotionManager::DeliverDeviceMotion(sample);
}

void ResetMotionSensors()
{
    using namespace CMMotionManagerCpp;
    s_Present = MotionSensorsPresent();
    s_HasAccelerometer = s_HasGyro = s_HasDeviceMotion = false;
}
