#include "Modules/Animation/Public/Animator.h"

#include "Modules/Animation/AnimationEvents.h"
#include "Modules/Animation/AnimatorManager.h"
#include "Modules/Animation/StateMachineBehaviourMessages.h"
#include "Modules/Animation/Public/AnimationClip.h"
#include "Modules/Animation/Public/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Modules/Animation/kinetra/Hash.h"

#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Animator, 95, "", TypeFlags::None)

Animator::~Animator() = default;

int32_t Animator::StringToHash(const char* utf8)
{
    return static_cast<int32_t>(kinetra::NameHash(utf8));
}

void Animator::Record(CallKind kind, int32_t nameHash, bool value, int32_t intValue, float floatValue)
{
    m_Calls.push_back(Call{kind, nameHash, value, intValue, floatValue});
}

AnimatorParameterStatus Animator::SetTrigger(int32_t nameHash)
{
    Record(CallKind::SetTrigger, nameHash, true);
    return m_Parameters.SetTrigger(nameHash);
}

AnimatorParameterStatus Animator::ResetTrigger(int32_t nameHash)
{
    Record(CallKind::ResetTrigger, nameHash, false);
    return m_Parameters.ResetTrigger(nameHash);
}

AnimatorParameterStatus Animator::SetBool(int32_t nameHash, bool value)
{
    Record(CallKind::SetBool, nameHash, value);
    return m_Parameters.SetBool(nameHash, value);
}

AnimatorParameterStatus Animator::SetInteger(int32_t nameHash, int32_t value)
{
    Record(CallKind::SetInteger, nameHash, false, value);
    return m_Parameters.SetInteger(nameHash, value);
}

AnimatorParameterStatus Animator::SetFloat(int32_t nameHash, float value)
{
    Record(CallKind::SetFloat, nameHash, false, 0, value);
    return m_Parameters.SetFloat(nameHash, value);
}

bool Animator::GetBool(int32_t nameHash) const
{
    bool value = false;
    m_Parameters.GetBool(nameHash, value);
    return value;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

const AnimatorController* Animator::ResolveController() const
{
    const RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetAnimatorController() : nullptr;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (PPtr<RuntimeAnimatorController>(controller) == m_Controller)
        return;
    m_Controller = controller;
    m_Parameters.Bind(ResolveController());
    m_Layers.clear();
}

void Animator::SyncLayers(const AnimatorController& controller)
{
    const size_t count = controller.GetLayers().size();
    while (m_Layers.size() < count)
        m_Layers.emplace_back();
    if (m_Layers.size() > count)
        m_Layers.resize(count);
}

void Animator::Play(int32_t stateHash, int32_t layer, float normalizedTime)
{
    const AnimatorController* controller = ResolveController();
    if (controller == nullptr || !GetEnabled() || !IsActive())
        return;
    SyncLayers(*controller);
    const float time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    const int32_t layerCount = static_cast<int32_t>(m_Layers.size());
    QUARN_WARN_RETURN_VOID_IF(layer >= layerCount || layer < -1,
                              Format("Animator.Play: Invalid Layer Index '%d'", layer).c_str(), GetInstanceID());
    bool found = false;
    for (int32_t index = layer < 0 ? 0 : layer; index < (layer < 0 ? layerCount : layer + 1); ++index)
    {
        const int32_t state = controller->FindState(index, stateHash);
        if (state < 0)
            continue;
        m_Layers[static_cast<size_t>(index)].RequestPlay(state, time);
        found = true;
    }
    if (!found)
        WarningStringObject("Animator.Play: State could not be found", GetInstanceID());
}

bool Animator::IsInTransition(int32_t layer) const
{
    if (ResolveController() == nullptr || layer < 0 || static_cast<size_t>(layer) >= m_Layers.size())
        return false;
    return m_Layers[static_cast<size_t>(layer)].IsInTransition();
}

bool Animator::GetAnimatorStateInfo(int32_t layer, AnimatorStateInfoIndex which, AnimatorStateInfo& info) const
{
    const AnimatorController* controller = ResolveController();
    if (controller == nullptr)
        return false;
    QUARN_WARN_RETURN_IF(layer < 0 || static_cast<size_t>(layer) >= controller->GetLayers().size(), false,
                         Format("Animator: Invalid Layer Index '%d'", layer).c_str(), GetInstanceID());
    if (static_cast<size_t>(layer) >= m_Layers.size())
        return false;
    return m_Layers[static_cast<size_t>(layer)].FillStateInfo(layer, *controller, m_Parameters, which, info);
}

void Animator::Update(float deltaTime)
{
    const AnimatorController* controller = ResolveController();
    if (controller == nullptr)
        return;
    SyncLayers(*controller);
    dynamic_array<AnimatorNotice> notices(kMemTempAlloc);
    for (size_t i = 0; i < m_Layers.size(); ++i)
        m_Layers[i].Step(static_cast<int32_t>(i), *controller, m_Parameters, deltaTime, notices);
    if (!notices.empty())
        Dispatch(*controller, notices);
}

void Animator::Dispatch(const AnimatorController& controller, const dynamic_array<AnimatorNotice>& notices)
{
    // Scripts may destroy this animator or bind another controller: each notice first checks that the
    // animator and the controller the notices were made from are still the ones in place.
    const int32_t selfID = GetInstanceID();
    const int32_t controllerID = m_Controller.GetInstanceID();
    for (const AnimatorNotice& notice : notices)
    {
        if (FindLiveObject(selfID) != this || m_Controller.GetInstanceID() != controllerID ||
            FindLiveObject(controllerID) == nullptr)
            return;
        const AnimatorState& state =
            controller.GetLayers()[static_cast<size_t>(notice.layer)].states[static_cast<size_t>(notice.state)];
        switch (notice.kind)
        {
        case AnimatorNoticeKind::StateEnter:
            SendStateMachineMessage(*this, state.behaviours, StateMachineMessage::Enter, notice.info, notice.layer);
            break;
        case AnimatorNoticeKind::StateUpdate:
            SendStateMachineMessage(*this, state.behaviours, StateMachineMessage::Update, notice.info, notice.layer);
            break;
        case AnimatorNoticeKind::StateExit:
            SendStateMachineMessage(*this, state.behaviours, StateMachineMessage::Exit, notice.info, notice.layer);
            break;
        case AnimatorNoticeKind::Event:
            if (const AnimationClip* clip = state.clip)
                if (static_cast<size_t>(notice.eventIndex) < clip->GetEvents().size())
                {
                    // A copy: the receiver may change the clip's events.
                    AnimationEvent event = clip->GetEvents()[static_cast<size_t>(notice.eventIndex)];
                    FireAnimationEvent(*this, event);
                }
            break;
        }
    }
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerIfExists())
        manager->Add(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerIfExists())
        manager->Remove(*this);
}
