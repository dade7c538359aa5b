#pragma once
// ObjectNaming: the name a level object is saved and found under, kept in a component of its own so that
// it survives the engine renaming clones. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ObjectNaming final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ObjectNaming, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::String> get_Name() { return objectName; }
    // Gets or adds the object's naming component and stores the name in it; nothing for a null object.
    static void SetName(Ref<QuarnEngine::GameObject> target, Ref<System::String> name);

    Ref<System::String> objectName;
};
} // namespace Brenvik
