/*
 * Keeps a list of live motion managers and one latest sample per sensor, shared by them all. A
 * report stores the sample, then Post offers it to each manager that is active and has a handler,
 * through that manager's own queue. Posted blocks carry a manager id and a serial instead of
 * pointers, and look both up again when they run, so they can outlive a stop, a restart or the
 * manager. The three sensors follow the same pattern, so a change to one usually belongs in the
 * others too.
 */
#include "StandIns/CoreMotion/CMMotionManager.h"

#include <utility>
#include <vector>

namespace CMMotionManagerCpp
{
// The live managers, linked through themselves (no storage of its own, so no order of destruction at
// exit to mind), for the samples' handlers and for a posted block to find its manager again.
CMMotionManager* s_First = nullptr;
uint64_t s_NextId = 1;
// One counter for all sensors and managers. It starts at 1 because 0 is the serial of cleared
// updates, which no posted block may match.
uint64_t s_NextSerial = 1;

MotionSensorsPresent s_Present;
CMAccelerometerData s_Accelerometer;
CMGyroData s_Gyro;
CMDeviceMotion s_DeviceMotion;
// Tells a reported sample from the default one, since all zeros is also a valid reading.
bool s_HasAccelerometer = false;
bool s_HasGyro = false;
bool s_HasDeviceMotion = false;
} // namespace CMMotionManagerCpp

CMMotionManager::CMMotionManager() : m_Id(CMMotionManagerCpp::s_NextId++), m_Next(CMMotionManagerCpp::s_First)
{
    // New managers go to the front, so samples are offered to the newest manager first.
    CMMotionManagerCpp::s_First = this;
}

CMMotionManager::~CMMotionManager()
{
    // Walks the links rather than the managers, so the head needs no special case: with C, B, A in
    // the list, removing B makes C's link point to A.
    for (CMMotionManager** link = &CMMotionManagerCpp::s_First; *link != nullptr; link = &(*link)->m_Next)
        if (*link == this)
        {
            *link = m_Next;
            break;
        }
}

// Gives null for a destroyed manager, since its id is never handed out again.
CMMotionManager* CMMotionManager::FindLive(uint64_t id)
{
    for (CMMotionManager* manager = CMMotionManagerCpp::s_First; manager != nullptr; manager = manager->m_Next)
        if (manager->m_Id == id)
            return manager;
    return nullptr;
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
    // Presence is read only here: a sensor taken away later leaves running updates active until
    // the next start or stop. A handler from an earlier queued start stays in place.
    m_AccelerometerActive = isAccelerometerAvailable();
}

void CMMotionManager::stopAccelerometerUpdates()
{
    m_AccelerometerActive = false;
    // Drops the queue and handler and puts the serial back to 0, which turns blocks still waiting
    // into no-ops.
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
    // The fresh serial cuts off blocks of the previous start: one posted under serial 4 does
    // nothing once this stores 5. The handler is stored even if the sensor is missing, but Post
    // passes over it while the updates are inactive.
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

// The member pointers choose the sensor, so a single body serves all three and the block can reach
// the same members again later.
template <class Sample, class Handler>
void CMMotionManager::Post(Updates<Handler> CMMotionManager::*updates, bool CMMotionManager::*active,
                           const Sample& sample)
{
    // The ids first: a handler run at once may start or stop updates, or make or destroy a manager.
    std::vector<uint64_t> ids;
    for (CMMotionManager* manager = CMMotionManagerCpp::s_First; manager != nullptr; manager = manager->m_Next)
        ids.push_back(manager->m_Id);
    for (uint64_t id : ids)
    {
        // Looked up anew for each id, because a handler run for an earlier manager may have
        // destroyed this one. Managers made during the loop are not in the list of ids and wait
        // for the next sample.
        CMMotionManager* manager = FindLive(id);
        if (manager == nullptr)
            continue;
        const Updates<Handler>& own = manager->*updates;
        if (!(manager->*active) || !own.handler || !own.queue)
            continue;
        const uint64_t serial = own.serial;
        // The sample is captured by value, since the caller's may be gone when a queue runs the
        // block later.
        own.queue([id, serial, updates, sample]() {
            CMMotionManager* live = FindLive(id);
            if (live == nullptr || (live->*updates).serial != serial || !(live->*updates).handler)
                return;
            // The handler may stop the updates: it runs from a copy.
            const Handler handler = (live->*updates).handler;
            handler(sample);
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
    // Points at the shared sample, which the next report overwrites in place; copy it to keep a
    // reading. A sample reported before the updates started is returned too.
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
    // Affects later starts and the availability answers, not updates already running.
    CMMotionManagerCpp::s_Present = present;
}

void ReportAccelerometerSample(const CMAccelerometerData& sample)
{
    // Stored before delivery, so a handler run at once finds this same sample through
    // accelerometerData. It is kept even if no manager is listening.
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
    // The old samples stay in memory but the getters give null until the next report. Managers,
    // their handlers and the id and serial counters are not reset, so blocks already posted still
    // run.
    s_HasAccelerometer = s_HasGyro = s_HasDeviceMotion = false;
}
