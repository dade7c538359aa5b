#pragma once
// CloneOrigin: records on an object the name of the prefab it was made from, so a later pass can map the
// scene's objects back to their prefabs. Attach adds one when the object has none and overwrites the name
// otherwise. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class CloneOrigin final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CloneOrigin, Ostrevan::ExtendedBehaviour)

public:
    static Ref<CloneOrigin> Attach(Ref<QuarnEngine::GameObject> target, Ref<System::String> name);

    Ref<System::String> originName;
};
} // namespace Brenvik
