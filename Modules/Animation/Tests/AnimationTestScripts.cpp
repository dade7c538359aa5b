#include "Modules/Animation/Tests/AnimationTestScripts.h"

namespace AnimationTests
{
namespace AnimationTestScriptsCpp
{
std::string Label(const ScriptRuntime::Ref<System::String>& label)
{
    return label ? label->ToUtf8() : std::string("?");
}

void AddState(const ScriptRuntime::Ref<System::String>& label, const char* event, int32_t layer)
{
    Record::s_Events.push_back(Label(label) + ":" + event + " " + std::to_string(layer));
}
} // namespace AnimationTestScriptsCpp

using namespace AnimationTestScriptsCpp;

void StateProbe::OnStateEnter(ScriptRuntime::Ref<QuarnEngine::Animator>, QuarnEngine::AnimatorStateInfo, int32_t layer)
{
    AddState(m_Label, "Enter", layer);
}

void StateProbe::OnStateUpdate(ScriptRuntime::Ref<QuarnEngine::Animator>, QuarnEngine::AnimatorStateInfo, int32_t layer)
{
    AddState(m_Label, "Update", layer);
}

void StateProbe::OnStateExit(ScriptRuntime::Ref<QuarnEngine::Animator>, QuarnEngine::AnimatorStateInfo, int32_t layer)
{
    AddState(m_Label, "Exit", layer);
}

void StateProbe::Awake()
{
    Record::s_Events.push_back("probe:Awake");
}

void StateProbe::Update()
{
    Record::s_Events.push_back("probe:OwnUpdate");
}

void EventReceiver::OnCue(ScriptRuntime::Ref<System::String> text)
{
    Record::s_Events.push_back("cue:" + Label(text));
}
} // namespace AnimationTests
