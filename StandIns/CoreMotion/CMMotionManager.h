#pragma once
// Stands in for the platform's motion framework on this headless host: one motion manager per caller
// with the accelerometer's, the gyroscope's and device motion's availability, update intervals, start
// and stop, and the latest sample of each while its updates run. The samples come from the host's
// simulated sensors below (a touch script's accel, gyro and motion lines, or a test), which every
// manager reads; a manager whose updates were started with a handler also gets each reported sample
// through that handler, as a block posted to the queue it named. Left out: the magnetometer, attitude
// reference frames and the sensors' own sampling rates (a sample stays the latest until the next).
// Threads: main thread.
#include <cstdint>
#include <functional>

struct CMAcceleration
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
using CMRotationRate = CMAcceleration;

struct CMQuaternion
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0.0; // seconds
};

struct CMGyroData
{
    CMRotationRate rotationRate;
    double timestamp = 0.0;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    double timestamp = 0.0;
};

// The queue a handler runs on, as the caller's way to post a block to it (the platform's main operation
// queue is the shell's main queue; a test may run the block at once).
using CMQueue = std::function<void(std::function<void()> block)>;
using CMAccelerometerHandler = std::function<void(const CMAccelerometerData& data)>;
using CMGyroHandler = std::function<void(const CMGyroData& data)>;
using CMDeviceMotionHandler = std::function<void(const CMDeviceMotion& motion)>;

class CMMotionManager
{
public:
    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    double accelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    void setAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double gyroUpdateInterval() const { return m_GyroInterval; }
    void setGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double deviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }
    void setDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }

    // A sensor the device lacks never becomes active.
    void startAccelerometerUpdates();
    void stopAccelerometerUpdates();
    void startGyroUpdates();
    void stopGyroUpdates();
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates();
    // As above, and each sample reported while the updates run is handed to the handler on the queue.
    // A block still waiting when the updates stop, restart or the manager goes does nothing.
    void startAccelerometerUpdatesToQueue(CMQueue queue, CMAccelerometerHandler handler);
    void startGyroUpdatesToQueue(CMQueue queue, CMGyroHandler handler);
    void startDeviceMotionUpdatesToQueue(CMQueue queue, CMDeviceMotionHandler handler);
    bool isAccelerometerActive() const { return m_AccelerometerActive; }
    bool isGyroActive() const { return m_GyroActive; }
    bool isDeviceMotionActive() const { return m_DeviceMotionActive; }

    // The latest sample while the updates run and a sample was reported; null otherwise.
    const CMAccelerometerData* accelerometerData() const;
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

    // The host's side: a sample for every manager whose updates run with a handler.
    static void DeliverAccelerometer(const CMAccelerometerData& sample);
    static void DeliverGyro(const CMGyroData& sample);
    static void DeliverDeviceMotion(const CMDeviceMotion& sample);

private:
    // One sensor's handler: the serial is what a posted block checks before it calls.
    template <class Handler> struct Updates
    {
        CMQueue queue;
        Handler handler;
        uint64_t serial = 0;
    };
    template <class Sample, class Handler>
    static void Post(Updates<Handler> CMMotionManager::*updates, bool CMMotionManager::*active, const Sample& sample);

    static CMMotionManager* FindLive(uint64_t id);

    uint64_t m_Id = 0; // never reused, so a block outliving its manager finds none
    CMMotionManager* m_Next = nullptr; // the next live manager
    Updates<CMAccelerometerHandler> m_AccelerometerUpdates;
    Updates<CMGyroHandler> m_GyroUpdates;
    Updates<CMDeviceMotionHandler> m_DeviceMotionUpdates;
    double m_AccelerometerInterval = 0.01;
    double m_GyroInterval = 0.01;
    double m_DeviceMotionInterval = 0.01;
    bool m_AccelerometerActive = false;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
};

// The host's simulated sensors: which the device has (all three by default) and their latest samples.
struct MotionSensorsPresent
{
    bool accelerometer = true;
    bool gyro = true;
    bool deviceMotion = true;
};
void SetMotionSensorsPresent(const MotionSensorsPresent& present);
void ReportAccelerometerSample(const CMAccelerometerData& sample);
void ReportGyroSample(const CMGyroData& sample);
void ReportDeviceMotionSample(const CMDeviceMotion& sample);
// Tests: every sensor present, no sample reported.
void ResetMotionSensors();
