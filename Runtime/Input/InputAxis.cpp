/*
 * Steps one axis per frame from the manager's input state and reads or writes its settings. Update
 * picks the source by type: keys ramp the value over time, while mouse and joystick readings set
 * it outright. The smoothed value carries over between frames, so key axes depend on the previous
 * result as well as on dt. The name hash has to follow the name on each path that changes it,
 * since lookups compare the hash first.
 */
#include "Runtime/Input/InputAxis.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <algorithm>
#include <cmath>

uint32_t HashAxisName(const char* name)
{
    uint32_t hash = 2166136261u;
    // Bytes are read as unsigned so that characters above 127 hash alike whether or not char is
    // signed. The name must not be null.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}

void InputAxis::SetName(const char* name)
{
    m_Name = name;
    m_NameHash = HashAxisName(m_Name.c_str());
}

int32_t InputAxis::GetKey(int index) const
{
    switch (index)
    {
    case 0: return positiveButton;
    case 1: return negativeButton;
    case 2: return altPositiveButton;
    case 3: return altNegativeButton;
    default: return 0;
    }
}

void InputAxis::ApplyGravity(float dt)
{
    // Zero gravity leaves the value where the keys brought it.
    if (gravity == 0.0f)
        return;
    // Clamping at 0 keeps a long frame from overshooting: 0.02 with gravity 3 and dt 0.1 ends at
    // 0, not at -0.28.
    if (m_Value > 0.0f)
        m_Value = std::max(m_Value - gravity * dt, 0.0f);
    else if (m_Value < 0.0f)
        m_Value = std::min(m_Value + gravity * dt, 0.0f);
}

void InputAxis::UpdateKeys(const InputManager& input, float dt)
{
    const bool positive = input.IsKeyHeldOrDown(positiveButton) || input.IsKeyHeldOrDown(altPositiveButton);
    const bool negative = input.IsKeyHeldOrDown(negativeButton) || input.IsKeyHeldOrDown(altNegativeButton);
    m_RawValue = 0.0f;
    if (positive && negative)
        return; // both sides held: the value stays where it was
    if (positive)
    {
        // A snap uses up the frame: from -0.6 the value becomes 0 now and starts to rise on the
        // next update, while the raw value is 1 at once.
        if (snap && m_Value < 0.0f)
            m_Value = 0.0f;
        else
        {
            // Without snap, from -0.5 with sensitivity and gravity 3 and dt 0.1, the first step
            // gives -0.2 and the gravity step then 0.1.
            m_Value += dt * sensitivity;
            // Still on the other side: the key pulls it back to 0 with gravity's help.
            if (m_Value < 0.0f)
                m_Value += dt * gravity;
        }
        m_Value = std::min(m_Value, 1.0f);
        m_RawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && m_Value > 0.0f)
            m_Value = 0.0f;
        else
        {
            m_Value -= dt * sensitivity;
            if (m_Value > 0.0f)
                m_Value -= dt * gravity;
        }
        m_Value = std::max(m_Value, -1.0f);
        m_RawValue = -1.0f;
    }
    else
        ApplyGravity(dt);
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // The update works on the stored (non-inverted) value and inverts again at the end.
    if (invert)
        m_Value = -m_Value;
    switch (static_cast<InputAxisType>(type))
    {
    case InputAxisType::KeyOrMouseButton:
        UpdateKeys(input, dt);
        break;
    case InputAxisType::MouseMovement:
    {
        float source;
        switch (axis)
        {
        case 0: source = input.GetMouseDelta().x; break;
        case 1: source = input.GetMouseDelta().y; break;
        case 3: source = input.GetMouseScrollDelta().x; break;
        default: source = input.GetMouseScrollDelta().y; break;
        }
        m_RawValue = source;
        // The source is already one frame's movement, so it is neither multiplied by dt nor
        // clamped to -1..1.
        m_Value = source * sensitivity;
        break;
    }
    case InputAxisType::JoystickAxis:
    {
        const float reading = input.GetJoystickPosition(joyNum, axis);
        m_RawValue = reading;
        const float v = reading * sensitivity;
        // Past the dead zone the rest of the range is stretched to start at 0, so there is no jump
        // at its edge: with dead 0.19, 0.595 gives (0.595 - 0.19) / 0.81 = 0.5. With dead 1, a
        // reading of exactly 1 would make that 0 / 0, which the branch before it prevents.
        if (v > 1.0f)
            m_Value = 1.0f;
        else if (v < -1.0f)
            m_Value = -1.0f;
        else if (v > -dead && v < dead)
            m_Value = 0.0f;
        else if (dead >= 1.0f)
            m_Value = v > 0.0f ? 1.0f : -1.0f; // the zone covers the whole range: past it is full deflection
        else
            m_Value = std::copysign((std::fabs(v) - dead) / (1.0f - dead), v);
        break;
    }
    default:
        break; // an unknown kind is inert
    }
    // The raw value needs no flip at the start, because the known kinds rewrite it completely
    // before this point.
    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

namespace InputAxisCpp
{
// Keys are stored by name; an empty or unknown name reads as 0. The converting reader changes the
// code only when the field was there.
template <class TransferFunction> void TransferKey(TransferFunction& transfer, int32_t& code, const char* name)
{
    core::string keyName(kMemTempAlloc);
    // Only a pass that does not read has a code to turn into a name; a reader starts with an empty
    // string.
    if constexpr (!TransferFunction::IsReadingAny())
        keyName = KeyToString(code);
    transfer.Transfer(keyName, name);
    if constexpr (TransferFunction::IsReadingAny())
    {
        if (TransferFunction::IsReading() || transfer.DidReadLastField())
            code = StringToKey(keyName.c_str());
    }
}
} // namespace InputAxisCpp

template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    using namespace InputAxisCpp;
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    // Reading replaces the name without going through SetName, so the hash is refreshed here.
    if constexpr (TransferFunction::IsReadingAny())
        m_NameHash = HashAxisName(m_Name.c_str());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // The two bools before this point leave the position off a four-byte boundary for the integers
    // that follow.
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    if constexpr (TransferFunction::IsWriting() || TransferFunction::IsRemapping())
        m_NameHash = HashAxisName(m_Name.c_str());
}

QUARN_INSTANTIATE_TRANSFER(InputAxis)
