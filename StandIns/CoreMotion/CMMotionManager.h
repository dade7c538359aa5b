#pragma once
// Stands in for the platform's motion framework on this headless host: one motion manager per caller
// with the accelerometer's, the gyroscope's and device motion's availability, update intervals, start
// and stop, and the latest sample of each while its updates run. The samples come from the host's
// simulated sensors below (a touch script's accel, gyro and motion lines, or a test), which every
// manager reads. Left out: update handlers and queues, the magnetometer, attitude reference frames and
// the sensors' own sampling rates (a sample stays the latest until the next is reported).
//
// Threads: main thread.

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

class CMMotionManager
{
public:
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
    void stopAccelerometerUpdates() { m_AccelerometerActive = false; }
    void startGyroUpdates();
    void stopGyroUpdates() { m_GyroActive = false; }
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    bool isAccelerometerActive() const { return m_AccelerometerActive; }
    bool isGyroActive() const { return m_GyroActive; }
    bool isDeviceMotionActive() const { return m_DeviceMotionActive; }

    // The latest sample while the updates run and a sample was reported; null otherwise.
    const CMAccelerometerData* accelerometerData() const;
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

private:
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
