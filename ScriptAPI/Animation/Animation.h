#pragma once
// QuarnEngine.Animation: the script face of the legacy animation component: its states, walked with
// an enumerator that reads the state count afresh at every step (states added while walking are
// seen). QuarnEngine.AnimationState: one state, a tracked reference to the native state, made on
// first access. A destroyed component or state raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/TrackedReference.h"

#include <cstdint>

namespace QuarnEngine
{
class AnimationState : public TrackedReference
{
    SCRIPT_CLASS(AnimationState, TrackedReference)

public:
    void set_speed(float value);
};

class Animation : public Behaviour, public System::Collections::IEnumerable
{
    SCRIPT_CLASS(Animation, Behaviour)

public:
    class Enumerator : public System::Object, public System::Collections::IEnumerator
    {
        SCRIPT_CLASS(Enumerator, System::Object)

    public:
        void Ctor(ScriptRuntime::Ref<Animation> outer);
        bool MoveNext() override;
        virtual ScriptRuntime::Ref<System::Object> get_Current();
        SCRIPT_HIDDEN ScriptRuntime::Ref<System::Object> GetCurrent() override { return get_Current(); }
        void Reset() override;

    private:
        ScriptRuntime::Ref<Animation> m_Outer;
        int32_t m_CurrentIndex = -1;
    };

    ScriptRuntime::Ref<System::Collections::IEnumerator> GetEnumerator() override;
    ScriptRuntime::Ref<AnimationState> GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
};
} // namespace QuarnEngine
