/*
 * Declares a sealed singleton component whose own state is a single public list of strings. Ctor
 * makes that list, and code that has the instance reads and edits it directly, since the class
 * adds no methods, checks or change notice around it.
 */
#pragma once
// The scene's one list of texts. Main thread.
#include "Game/Camera/GameCamera.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TextListHolder final : public Ostrevan::SingletonMonoBehaviour<TextListHolder>
{
    SCRIPT_CLASS(TextListHolder, Ostrevan::SingletonMonoBehaviour<TextListHolder>)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<System::String>> entries;
};
} // namespace Brenvik
