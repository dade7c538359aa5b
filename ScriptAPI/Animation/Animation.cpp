/*
 * Forwards a script animation component's calls to native functions found by signature string, and
 * walks its states with an enumerator. The enumerator keeps a reference to its component and an
 * index, and asks the component for count and state on demand, so it holds no copy of the list.
 */
#include "ScriptAPI/Animation/Animation.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace AnimationCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Animation__GetStateCount> s_GetStateCount(
    "QuarnEngine.Animation::GetStateCount()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Animation__GetStateAtIndex> s_GetStateAtIndex(
    "QuarnEngine.Animation::GetStateAtIndex(System.Int32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AnimationState__set_speed> s_set_speed(
    "QuarnEngine.AnimationState::set_speed(System.Single)");
} // namespace AnimationCpp

void AnimationState::set_speed(float value)
{
    AnimationCpp::s_set_speed.Get()(this, value);
}

int32_t Animation::GetStateCount()
{
    return AnimationCpp::s_GetStateCount.Get()(this);
}

ScriptRuntime::Ref<AnimationState> Animation::GetStateAtIndex(int32_t index)
{
    ScriptingObjectPtr state = AnimationCpp::s_GetStateAtIndex.Get()(this, index);
    return ScriptRuntime::Ref<AnimationState>::FromObject(reinterpret_cast<System::Object*>(state));
}

ScriptRuntime::Ref<System::Collections::IEnumerator> Animation::GetEnumerator()
{
    return ScriptRuntime::New<Enumerator>(ScriptRuntime::Ref<Animation>(this));
}

void Animation::Enumerator::Ctor(ScriptRuntime::Ref<Animation> outer)
{
    Object::Ctor();
    m_Outer = outer;
    m_CurrentIndex = -1;
}

// The count is read before the index moves, so if that read raises, the position is unchanged.
// With two states the index goes from -1 to 0, then 1, both true, then to 2, which returns false.
bool Animation::Enumerator::MoveNext()
{
    const int32_t count = m_Outer->GetStateCount();
    return ++m_CurrentIndex < count;
}

ScriptRuntime::Ref<System::Object> Animation::Enumerator::get_Current()
{
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

void Animation::Enumerator::Reset()
{
    // Back before the first state, so MoveNext must run before the next get_Current.
    m_CurrentIndex = -1;
}
} // namespace QuarnEngine
