#pragma once
// One virtual axis of the input manager: a named value driven by keys and mouse buttons, mouse
// movement or scrolling, or a joystick axis. Several axes may share a name; the manager's queries
// combine them. Serialized with the input settings, its keys stored by name.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class InputManager;

enum class InputAxisType : int32_t
{
    KeyOrMouseButton = 0,
    MouseMovement = 1,
    JoystickAxis = 2,
    // other values make the axis inert
};

class InputAxis
{
public:
    InputAxis() = default;
    explicit InputAxis(const char* name) { SetName(name); }

    // Also refreshes the name hash.
    void SetName(const char* name);
    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }

    // One frame's step by dt seconds over the manager's key, mouse and joystick state.
    void Update(const InputManager& input, float dt);
    // Value and raw value back to 0.
    void ResetValue() { m_Value = m_RawValue = 0.0f; }
    float GetValue() const { return m_Value; }
    float GetRawValue() const { return m_RawValue; }
    // The value a raw query reports: unsmoothed for key axes, the value for the others.
    float GetValueRaw() const { return type == static_cast<int32_t>(InputAxisType::KeyOrMouseButton) ? m_RawValue : m_Value; }
    bool IsKeyAxis() const { return type == static_cast<int32_t>(InputAxisType::KeyOrMouseButton); }
    // The four keys, positive, negative, alternative positive, alternative negative (0 = none).
    int32_t GetKey(int index) const;

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Settings; plain values (the defaults are those of a new axis).
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;   // 0: all joysticks combined, 1..16: one joystick
    int32_t type = 0;     // InputAxisType
    int32_t axis = 0;     // mouse source (0 x, 1 y, 2 vertical scroll, 3 horizontal) or joystick axis 0..27
    float gravity = 0.0f; // key axes: return speed to 0 per second
    float dead = 0.001f;  // joystick dead zone
    float sensitivity = 0.1f;
    bool snap = false;    // key axes: pressing toward the other side first jumps to 0
    bool invert = false;

    // Test and platform access to the current value (the update owns it otherwise).
    void SetValueForTesting(float value) { m_Value = value; }

private:
    void UpdateKeys(const InputManager& input, float dt);
    void ApplyGravity(float dt);

    core::string m_Name;
    // The empty name's hash (the FNV-1a offset basis), so an axis that was never named, such as one
    // a settings read appended without finding its stored data, is still found by its name.
    uint32_t m_NameHash = 2166136261u;
    float m_Value = 0.0f;
    float m_RawValue = 0.0f;
};

// 32-bit FNV-1a over the name's bytes: axis names are matched by hash, then byte for byte.
uint32_t HashAxisName(const char* name);
