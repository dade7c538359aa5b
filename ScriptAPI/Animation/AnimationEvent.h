#pragma once
// QuarnEngine.AnimationEvent: what a clip's event hands a function that takes one, filled by the
// engine for each receiver: the event's time, function name and parameters, where it came from
// (source 1 a legacy animation state, 2 an animator, 0 neither) and, from an animator, the state and
// the clip it played. AnimatorClipInfo: that clip (by instance ID) and its weight. Main thread.
#include "ScriptAPI/Animation/AnimatorStateInfo.h"
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace QuarnEngine
{
struct AnimatorClipInfo
{
    SCRIPT_STRUCT(AnimatorClipInfo)
    int32_t m_ClipInstanceID;
    float m_Weight;

    float get_weight() const { return m_Weight; }
};

class AnimationEvent : public System::Object
{
    SCRIPT_CLASS(AnimationEvent, System::Object)

public:
    // Time 0, empty function name and text, no object, numbers and options 0, no sending state.
    void Ctor();

    float m_Time = 0;
    ScriptRuntime::Ref<System::String> m_FunctionName;
    ScriptRuntime::Ref<System::String> m_StringParameter;
    ScriptRuntime::Ref<QuarnEngine::Object> m_ObjectReferenceParameter;
    float m_FloatParameter = 0;
    int32_t m_IntParameter = 0;
    int32_t m_MessageOptions = 0;
    int32_t m_Source = 0;
    ScriptRuntime::Ref<System::Object> m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo{};
    AnimatorClipInfo m_AnimatorClipInfo{};

    float get_time() { return m_Time; }
    ScriptRuntime::Ref<System::String> get_functionName() { return m_FunctionName; }
    ScriptRuntime::Ref<System::String> get_stringParameter() { return m_StringParameter; }
    float get_floatParameter() { return m_FloatParameter; }
    int32_t get_intParameter() { return m_IntParameter; }
    ScriptRuntime::Ref<QuarnEngine::Object> get_objectReferenceParameter() { return m_ObjectReferenceParameter; }
    bool get_isFiredByLegacy() { return m_Source == 1; }
    bool get_isFiredByAnimator() { return m_Source == 2; }
    AnimatorStateInfo get_animatorStateInfo() { return m_AnimatorStateInfo; }
    AnimatorClipInfo get_animatorClipInfo() { return m_AnimatorClipInfo; }
};
} // namespace QuarnEngine
