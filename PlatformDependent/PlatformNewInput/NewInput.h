#pragma once
// The platform side of the input system's event stream: one back end, made at start-up while the player
// setting "enableNativePlatformBackendsForNewInputSystem" is on, that registers the device's input
// devices with the engine's back end (Modules/NewInput) and turns touches, stylus touches, key commands,
// the on-screen keyboard's text, motion samples and game-controller changes into event records in its
// buffer (NewInputRecords.h). Named like the engine's back end, in a namespace of its own: it sits on
// top of that one. The shell owns it (Create/DestroyNewInputPlatformBackend); while it exists the
// platform layer's touch callbacks and key reports reach it through the hook it installs.
// Threads: main thread (touches, keys, text, samples and notifications all arrive on it).
#include "PlatformDependent/PlatformNewInput/NewInputGameController.h"
#include "PlatformDependent/PlatformNewInput/NewInputRecords.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Core/Containers/String.h"
#include "StandIns/CoreMotion/CMMotionManager.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class NewInputBackend;
struct UIKeyCommand;
struct GCControllerClass;

namespace iphone::NewInput
{
class SensorDevice;

// What the back end asks of the shell; a missing query takes the default named.
struct NewInputPlatform
{
    bool (*isStylusSupported)() = nullptr;                 // none: no pen
    double (*now)() = nullptr;                             // the engine's time since start-up
    double (*systemUptime)() = nullptr;                    // the clock of the platform's timestamps; none: now
    void (*mainViewSize)(float& width, float& height) = nullptr; // points; none: 1 x 1
    void (*screenSize)(float& width, float& height) = nullptr;   // pixels; none: 1 x 1
    CMQueue mainQueue;                                     // the main operation queue; none: a block runs at once
};

// The legacy key codes the key table covers (0 to 310).
constexpr int32_t kLegacyKeyCodeCount = 311;

class NewInputBackend
{
public:
    NewInputBackend(::NewInputBackend& module, const NewInputPlatform& platform);
    ~NewInputBackend();
    NewInputBackend(const NewInputBackend&) = delete;
    NewInputBackend& operator=(const NewInputBackend&) = delete;

    // Starts the module, then registers, in this order (which fixes the device ids): the connected
    // game controllers, the sensors, the hardware keyboard, the touchscreen, the pen (when the device
    // supports one) and the on-screen keyboard. Always true.
    bool Initialize();
    // Sensors gone, controller observers removed, the module shut down; the other devices stay.
    void Shutdown();

    // The touches of one touch callback; stylus touches go to the pen.
    void ProcessTouches(const PlatformTouch* touches, uint32_t count);
    void ProcessStylusTouch(const PlatformTouch& touch);
    // A legacy key code; one outside 0 to 310 is ignored.
    void SetKeyState(int32_t legacyKeyCode, bool pressed);
    void SendKeyCommandText(const UIKeyCommand& command);
    // The on-screen keyboard's text changed (UTF-8), and its status (0 shown, 1 done, 2 canceled,
    // 3 lost focus).
    void SetComposition(const char* text);
    void OnKeyboardStatus(int32_t status);

    // A platform timestamp (the platform's uptime clock) as the engine's time since start-up.
    double ConvertEventTimestamp(double timestamp) const;
    // A point of the main view (points, origin top left) in screen pixels (origin bottom left).
    void ConvertViewPointToScreen(float x, float y, float& screenX, float& screenY) const;

    // Touch ids: from 1, one more per touch for the back end's life, wrapping through the negative
    // numbers and never 0. Allocate fails (logged) for a touch already known, Release for one unknown.
    bool AllocateTouchId(uint64_t touch, int32_t& id);
    bool FindTouchId(uint64_t touch, int32_t& id) const;
    bool ReleaseTouchId(uint64_t touch, int32_t& id);

    // Motion sensors (NewInputSensors.cpp).
    void InitSensors();
    void ShutdownSensors();
    // Game controllers (NewInputGameController.cpp).
    void InitGameControllers();
    void ShutdownGameControllers();
    void RefreshGameControllers();
    void OnControllerElementChanged(ControllerEntry& entry, const GCControllerElement& element);

    uint16_t GetTouchscreenDeviceId() const { return m_TouchscreenDeviceId; }
    uint16_t GetPenDeviceId() const { return m_PenDeviceId; }
    uint16_t GetKeyboardDeviceId() const { return m_KeyStateEvent.header.deviceId; }
    uint16_t GetOnScreenKeyboardDeviceId() const { return m_OnScreenKeyboardDeviceId; }
    const core::string& GetCompositionText() const { return m_CompositionText; }
    int32_t GetKeyNumber(int32_t legacyKeyCode) const;
    // The sensor devices; null for a sensor the device lacks.
    SensorDevice* GetAccelerometer() const { return m_Accelerometer; }
    SensorDevice* GetGyroscope() const { return m_Gyroscope; }
    SensorDevice* GetMotion() const { return m_Motion; }
    const std::unordered_map<int32_t, ControllerEntry>& GetControllerEntries() const { return m_Controllers; }
    ::NewInputBackend& GetModule() const { return m_Module; }
    const NewInputPlatform& GetPlatform() const { return m_Platform; }
    double Now() const;
    // Tests: the id the next allocation follows.
    void SetLastTouchIdForTests(int32_t id) { m_LastTouchId = id; }

private:
    void InitKeyboard();
    ControllerEntry* FindControllerEntry(const GCController* controller);
    void SetupGameController(ControllerEntry& entry);
    void OnControllerPaused(const GCController& controller);

    ::NewInputBackend& m_Module;
    NewInputPlatform m_Platform;
    int32_t m_LastTouchId = 0;
    uint16_t m_TouchscreenDeviceId = 0;
    std::unordered_map<uint64_t, int32_t> m_TouchIds; // touch identity -> id; owns no touch
    uint16_t m_PenDeviceId = 0;
    uint16_t m_OnScreenKeyboardDeviceId = 0;
    core::string m_CompositionText{kMemInput};
    int32_t m_KeyTable[kLegacyKeyCodeCount] = {};
    KeyboardEvent m_KeyStateEvent;
    std::unordered_map<int32_t, ControllerEntry> m_Controllers; // by device id
    const GCControllerClass* m_ControllerClass = nullptr;
    int32_t m_ConnectObserver = 0;
    int32_t m_DisconnectObserver = 0;
    PenEvent m_PenStateEvent;
    // Shared with the sensor devices, which keep it for their platform calls until they go.
    std::shared_ptr<CMMotionManager> m_MotionManager;
    SensorDevice* m_Accelerometer = nullptr;
    SensorDevice* m_Gyroscope = nullptr;
    SensorDevice* m_Motion = nullptr;
};

// The process's back end, made by the shell while the setting is on: created over the engine's back
// end, initialized, and hooked into the platform layer's touch and key entry points; null otherwise.
NewInputBackend* GetNewInputPlatformBackend();
void CreateNewInputPlatformBackend(const NewInputPlatform& platform);
// Shut down, unhooked and freed; nothing when none exists.
void DestroyNewInputPlatformBackend();
} // namespace iphone::NewInput
