#pragma once
// An animator and the rules the UI state animator driver applies to it. Main thread.
#include "Game/Screens/StateParameters/UiStateParameterRule.h"
#include "ScriptAPI/Animation/Animator.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"
#include "StandIns/ScriptRuntime/String.h"

namespace Brenvik
{
using QuarnEngine::Animator;
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) AnimatorUiStateBinding final : public System::Object
{
    SCRIPT_CLASS(AnimatorUiStateBinding, System::Object)

public:
    void Ctor();

    Ref<Animator> animator;
    Ref<System::Collections::Generic::List<UiStateParameterRule>> rules;
};
} // namespace Brenvik
