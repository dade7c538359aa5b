/*
 * Turns the samples of a CMMotionManager into input events and answers the engine's commands for
 * the devices behind them. InitSensors makes one manager and a SensorDevice for each stream
 * reported as available; that object registers its devices with the module and names itself as the
 * receiver of their commands. An enable command reaches the Start of the concrete class, which
 * gives the manager a handler, and each sample from then on fills a kept event and queues it. All
 * devices share the one manager, so a subclass starts, stops and paces only its own stream.
 */
#include "PlatformDependent/PlatformNewInput/NewInputSensors.h"

#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/CoreMotion/CMMotionManager.h"

#include <cstring>
#include <utility>

namespace iphone::NewInput::NewInputSensorsCpp
{

constexpr const char* kInterface = "iOS";

// Brace initialisation refuses an implicit narrowing to float, hence the explicit casts.
Vector3State ToState(const CMAcceleration& value)
{
    return Vector3State{float(value.x), float(value.y), float(value.z)};
}

// The main queue of the back end's platform; without one a block runs at once.
CMQueue MainQueue(const NewInputBackend& backend)
{
    if (backend.GetPlatform().mainQueue)
        return backend.GetPlatform().mainQueue;
    return [](std::function<void()> block) { block(); };
}

// Returns the device id, which the caller stores in its event header, so that queued samples and
// the later removal name the same device.
uint16_t Register(NewInputBackend& backend, const char* type, InputDeviceCallbacks* receiver)
{
    return backend.GetModule().RegisterInputDeviceWithDescription(kInterface, type, "", "", "", "", receiver);
}

// The id and format of m_Event are set once in the constructor; a sample rewrites only its time
// and state before the event is queued again.
class AccelerometerDevice final : public SensorDevice
{
public:
    AccelerometerDevice(NewInputBackend& backend, std::shared_ptr<CMMotionManager> manager)
        : SensorDevice(backend, std::move(manager))
    {
        m_Event.SetHeader(Register(m_Backend, "Accelerometer", this), Format::kAccelerometer);
    }
    // Each subclass removes its device and stops its stream itself: once the base destructor runs,
    // a virtual call to Stop no longer reaches the subclass. The back end reference and the
    // manager live in the base, so they are still usable here.
    ~AccelerometerDevice() override
    {
        m_Backend.GetModule().RemoveInputDevice(m_Event.header.deviceId, -1.0);
        m_Manager->stopAccelerometerUpdates();
    }

private:
    void Start() override
    {
        // The handler captures this and writes to m_Event, so it may run only while the device
        // exists.
        m_Manager->startAccelerometerUpdatesToQueue(MainQueue(m_Backend), [this](const CMAccelerometerData& data) {
            // The time is that of the sample on the engine's clock, not the moment at which the
            // handler happens to run.
            m_Event.header.time = m_Backend.ConvertEventTimestamp(data.timestamp);
            m_Event.state = ToState(data.acceleration);
            m_Backend.GetModule().QueueInputEvent(&m_Event);
        });
    }
    void Stop() override { m_Manager->stopAccelerometerUpdates(); }
    bool IsActive() const override { return m_Manager->isAccelerometerActive(); }
    double Interval() const override { return m_Manager->accelerometerUpdateInterval(); }
    void SetInterval(double seconds) override { m_Manager->setAccelerometerUpdateInterval(seconds); }

    Vector3Event m_Event;
};

// Works as AccelerometerDevice does, over the gyro updates; the state holds the rotation rate
// about the three axes.
class GyroscopeDevice final : public SensorDevice
{
public:
    GyroscopeDevice(NewInputBackend& backend, std::shared_ptr<CMMotionManager> manager)
        : SensorDevice(backend, std::move(manager))
    {
        m_Event.SetHeader(Register(m_Backend, "Gyroscope", this), Format::kGyroscope);
    }
    ~GyroscopeDevice() override
    {
        m_Backend.GetModule().RemoveInputDevice(m_Event.header.deviceId, -1.0);
        m_Manager->stopGyroUpdates();
    }

private:
    void Start() override
    {
        m_Manager->startGyroUpdatesToQueue(MainQueue(m_Backend), [this](const CMGyroData& data) {
            m_Event.header.time = m_Backend.ConvertEventTimestamp(data.timestamp);
            m_Event.state = ToState(data.rotationRate);
            m_Backend.GetModule().QueueInputEvent(&m_Event);
        });
    }
    void Stop() override { m_Manager->stopGyroUpdates(); }
    bool IsActive() const override { return m_Manager->isGyroActive(); }
    double Interval() const override { return m_Manager->gyroUpdateInterval(); }
    void SetInterval(double seconds) override { m_Manager->setGyroUpdateInterval(seconds); }

    Vector3Event m_Event;
};

// Gravity, attitude and linear acceleration: three devices over one device-motion stream.
class MotionDevice final : public SensorDevice
{
public:
    // The order of the three calls decides the order of the device ids, which the back end tests
    // check. All three name the same receiver, and ExecuteCommand is not told which of them a
    // command was meant for.
    MotionDevice(NewInputBackend& backend, std::shared_ptr<CMMotionManager> manager)
        : SensorDevice(backend, std::move(manager))
    {
        m_Gravity.SetHeader(Register(m_Backend, "Gravity", this), Format::kGravity);
        m_Attitude.SetHeader(Register(m_Backend, "Attitude", this), Format::kAttitude);
        m_LinearAcceleration.SetHeader(Register(m_Backend, "LinearAcceleration", this), Format::kLinearAcceleration);
    }
    ~MotionDevice() override
    {
        ::NewInputBackend& module = m_Backend.GetModule();
        module.RemoveInputDevice(m_Gravity.header.deviceId, -1.0);
        module.RemoveInputDevice(m_Attitude.header.deviceId, -1.0);
        module.RemoveInputDevice(m_LinearAcceleration.header.deviceId, -1.0);
        m_Manager->stopDeviceMotionUpdates();
    }

private:
    void Start() override
    {
        m_Manager->startDeviceMotionUpdatesToQueue(MainQueue(m_Backend), [this](const CMDeviceMotion& motion) {
            // Converted once and copied to all three headers, so the events of one sample carry
            // exactly the same time.
            const double time = m_Backend.ConvertEventTimestamp(motion.timestamp);
            m_Gravity.header.time = m_Attitude.header.time = m_LinearAcceleration.header.time = time;
            m_Attitude.state = QuaternionState{float(motion.attitude.x), float(motion.attitude.y),
                                               float(motion.attitude.z), float(motion.attitude.w)};
            m_LinearAcceleration.state = ToState(motion.userAcceleration);
            m_Gravity.state = ToState(motion.gravity);
            ::NewInputBackend& module = m_Backend.GetModule();
            module.QueueInputEvent(&m_LinearAcceleration);
            module.QueueInputEvent(&m_Attitude);
            module.QueueInputEvent(&m_Gravity);
        });
    }
    void Stop() override { m_Manager->stopDeviceMotionUpdates(); }
    bool IsActive() const override { return m_Manager->isDeviceMotionActive(); }
    double Interval() const override { return m_Manager->deviceMotionUpdateInterval(); }
    void SetInterval(double seconds) override { m_Manager->setDeviceMotionUpdateInterval(seconds); }

    Vector3Event m_Gravity;
    QuaternionEvent m_Attitude;
    Vector3Event m_LinearAcceleration;
};

// Takes the pointer by reference to clear the owner's copy. A sensor that was never made, or a
// second shutdown, stops at the null check.
void Destroy(SensorDevice*& device)
{
    if (device == nullptr)
        return;
    QUARN_DELETE(device, kMemInput);
    device = nullptr;
}
} // namespace iphone::NewInput::NewInputSensorsCpp

namespace iphone::NewInput
{
SensorDevice::SensorDevice(NewInputBackend& backend, std::shared_ptr<CMMotionManager> manager)
    : m_Backend(backend), m_Manager(std::move(manager))
{
}

// The caller owns the result and must free it with QUARN_DELETE under kMemInput, the label it was
// made with, as Destroy does.
SensorDevice* SensorDevice::Create(Kind kind, NewInputBackend& backend, std::shared_ptr<CMMotionManager> manager)
{
    using namespace NewInputSensorsCpp;
    switch (kind)
    {
    case Kind::Accelerometer:
        return QUARN_NEW_ARGS(AccelerometerDevice, kMemInput, backend, std::move(manager));
    case Kind::Gyroscope:
        return QUARN_NEW_ARGS(GyroscopeDevice, kMemInput, backend, std::move(manager));
    case Kind::Motion:
        return QUARN_NEW_ARGS(MotionDevice, kMemInput, backend, std::move(manager));
    }
    // Reached only with a value outside the enumeration, since every Kind returns above.
    return nullptr;
}

// Maps the command codes to the virtual methods of the concrete sensor. The queries and the
// frequency setter touch the buffer only after its size matches exactly; enable and disable ignore
// both buffer and size.
int64_t SensorDevice::ExecuteCommand(uint32_t command, void* buffer, int32_t size)
{
    switch (command)
    {
    case SensorCommand::kEnable:
        Start();
        return kCommandDone;
    case SensorCommand::kDisable:
        Stop();
        return kCommandDone;
    case SensorCommand::kQueryEnabled:
    {
        if (size != 1)
            return kCommandRefused;
        *static_cast<uint8_t*>(buffer) = IsActive() ? 1 : 0;
        return kCommandDone;
    }
    case SensorCommand::kQuerySamplingFrequency:
    {
        if (size != int32_t(sizeof(float)))
            return kCommandRefused;
        // An interval of 0 (updates as fast as they come) has no frequency to name: 0 stands for it.
        const double interval = Interval();
        // An interval of 0.02 s is reported as 50.
        const float frequency = interval > 0.0 ? float(1.0 / interval) : 0.0f;
        // Copied bytewise because the untyped buffer need not be aligned for a float.
        std::memcpy(buffer, &frequency, sizeof(frequency));
        return kCommandDone;
    }
    case SensorCommand::kSetSamplingFrequency:
    {
        if (size != int32_t(sizeof(float)))
            return kCommandRefused;
        // A frequency of 50 sets an interval of 0.02 s. NaN fails the comparison below as well and
        // so also gives 0.
        float frequency = 0.0f;
        std::memcpy(&frequency, buffer, sizeof(frequency));
        // A frequency of 0 or less asks for no pacing: the fastest interval, 0.
        SetInterval(frequency > 0.0f ? 1.0 / double(frequency) : 0.0);
        return kCommandDone;
    }
    default:
        return kCommandRefused;
    }
}

void NewInputBackend::InitSensors()
{
    m_MotionManager = std::make_shared<CMMotionManager>();
    // The order of creation sets the order of device ids: with every sensor present the
    // accelerometer takes 1, the gyroscope 2 and the motion devices 3 to 5. A sensor that is not
    // available registers nothing, so later devices get lower ids.
    if (m_MotionManager->isAccelerometerAvailable())
        m_Accelerometer = SensorDevice::Create(SensorDevice::Kind::Accelerometer, *this, m_MotionManager);
    if (m_MotionManager->isGyroAvailable())
        m_Gyroscope = SensorDevice::Create(SensorDevice::Kind::Gyroscope, *this, m_MotionManager);
    if (m_MotionManager->isDeviceMotionAvailable())
        m_Motion = SensorDevice::Create(SensorDevice::Kind::Motion, *this, m_MotionManager);
}

void NewInputBackend::ShutdownSensors()
{
    NewInputSensorsCpp::Destroy(m_Accelerometer);
    NewInputSensorsCpp::Destroy(m_Gyroscope);
    NewInputSensorsCpp::Destroy(m_Motion);
    // Drops only the back end's own reference; each device held one of its own until it was
    // destroyed above.
    m_MotionManager.reset();
}
} // namespace iphone::NewInput
