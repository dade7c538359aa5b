#pragma once
// The motion sensors as input-system devices: the accelerometer ("Accelerometer"), the gyroscope
// ("Gyroscope") and the fused device motion ("Gravity", "Attitude", "LinearAcceleration"), each an
// object the engine's back end sends device commands to. Updates are off until "ENBL"; each sample
// then arrives on the main queue and becomes a state event. The devices of one motion object share one
// platform stream: a command to any of them acts on all three.
//
// Threads: commands on the caller's thread; samples on the main queue (main thread).
#include "Modules/NewInput/NewInputBackend.h"

#include <cstdint>
#include <memory>

class CMMotionManager;

namespace iphone::NewInput
{
class NewInputBackend;

// Device commands of the sensors.
namespace SensorCommand
{
constexpr uint32_t kEnable = InputFourCC('E', 'N', 'B', 'L');
constexpr uint32_t kDisable = InputFourCC('D', 'S', 'B', 'L');
constexpr uint32_t kQueryEnabled = InputFourCC('Q', 'E', 'N', 'B');
constexpr uint32_t kQuerySamplingFrequency = InputFourCC('S', 'M', 'P', 'L');
constexpr uint32_t kSetSamplingFrequency = InputFourCC('S', 'S', 'P', 'L');
} // namespace SensorCommand
constexpr int64_t kCommandDone = 1;
constexpr int64_t kCommandRefused = -1;

// A sensor device: registers its devices when made, removes them and stops its updates when destroyed.
// "QENB" takes a 1-byte buffer, "SMPL" and "SSPL" 4 bytes; another size, or another command, is -1.
class SensorDevice : public InputDeviceCallbacks
{
public:
    enum class Kind
    {
        Accelerometer,
        Gyroscope,
        Motion,
    };
    // A device of the kind for the back end's module and motion manager.
    static SensorDevice* Create(Kind kind, NewInputBackend& backend, std::shared_ptr<CMMotionManager> manager);

    int64_t ExecuteCommand(uint32_t command, void* buffer, int32_t size) final;

protected:
    SensorDevice(NewInputBackend& backend, std::shared_ptr<CMMotionManager> manager);
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual double Interval() const = 0;
    virtual void SetInterval(double seconds) = 0;

    NewInputBackend& m_Backend;
    std::shared_ptr<CMMotionManager> m_Manager; // shared with the back end, which made it
};
} // namespace iphone::NewInput
