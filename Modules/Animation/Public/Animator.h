#pragma once
// Animator (class ID 95): the animator component. It keeps the bool parameters and the
// pending triggers that scripts set, each by the hash of its name (the CRC-32 of the UTF-8 text, as
// StringToHash makes it), and records every call in order so tests can see what the game asked. There is
// no controller, no state machine and no playback: nothing consumes a trigger and nothing is posed.
// Main thread.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Animator final : public Behaviour
{
    QUARN_DECLARE_OBJECT(Animator, Behaviour)
public:
    enum class CallKind : uint8_t
    {
        SetTrigger,
        SetBool,
    };
    struct Call
    {
        CallKind kind;
        int32_t nameHash;
        bool value; // the bool set; true for a trigger
    };

    Animator(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // Marks the trigger set (once: a trigger set twice is still one pending trigger).
    void SetTrigger(int32_t nameHash);
    void SetBool(int32_t nameHash, bool value);
    // False for a parameter never set.
    bool GetBool(int32_t nameHash) const;
    bool IsTriggerSet(int32_t nameHash) const;
    const dynamic_array<Call>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

    // No animator manager exists: nothing to join or leave.
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~Animator() override = default;

private:
    struct BoolValue
    {
        int32_t nameHash;
        bool value;
    };
    dynamic_array<BoolValue> m_Bools{kMemAnimation};
    dynamic_array<int32_t> m_Triggers{kMemAnimation};
    dynamic_array<Call> m_Calls{kMemAnimation};
};
