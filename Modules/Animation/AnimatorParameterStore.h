#pragma once
// The parameter values of one animator, each by the hash of its name. Bound to a controller, it holds
// exactly the controller's parameters (their defaults first) and refuses other names and other types;
// unbound, it keeps whatever is set, each value with the type it was last set as. Bool and trigger
// values answer each other's calls: a trigger is a bool the animator clears when a transition takes
// it. Main thread, owned by its animator.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimatorController;
enum class AnimatorParameterType : uint8_t;

enum class AnimatorParameterStatus : uint8_t
{
    Done,
    TypeMismatch, // the parameter exists with another type
    Missing,      // the bound controller has no parameter of that name
};

class AnimatorParameterStore
{
public:
    // Null unbinds (the values set before are dropped either way).
    void Bind(const AnimatorController* controller);

    AnimatorParameterStatus SetFloat(int32_t hash, float value);
    AnimatorParameterStatus SetInteger(int32_t hash, int32_t value);
    AnimatorParameterStatus SetBool(int32_t hash, bool value);
    AnimatorParameterStatus SetTrigger(int32_t hash) { return SetBoolLike(hash, true, true); }
    AnimatorParameterStatus ResetTrigger(int32_t hash) { return SetBoolLike(hash, false, true); }
    // The value is 0 (false) unless the status is Done; a parameter never set reads as 0.
    AnimatorParameterStatus GetFloat(int32_t hash, float& value) const;
    AnimatorParameterStatus GetInteger(int32_t hash, int32_t& value) const;
    AnimatorParameterStatus GetBool(int32_t hash, bool& value) const;

    bool IsTriggerSet(int32_t hash) const;
    // Clears a trigger (a transition took it); nothing for other types.
    void ConsumeTrigger(int32_t hash);

private:
    struct Value
    {
        int32_t hash;
        AnimatorParameterType type;
        float floatValue;
        int32_t intValue;
        bool boolValue;
    };
    const Value* Find(int32_t hash) const;
    Value* Find(int32_t hash);
    // The entry a set of that type may write, or the status refusing it; unbound, a new or retyped one.
    AnimatorParameterStatus Writable(int32_t hash, AnimatorParameterType type, Value*& entry);
    AnimatorParameterStatus SetBoolLike(int32_t hash, bool value, bool trigger);

    dynamic_array<Value> m_Values{kMemAnimation};
    bool m_Bound = false;
};
