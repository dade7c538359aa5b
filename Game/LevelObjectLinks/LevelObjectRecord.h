#pragma once
// One record of the level registry: the object's id, its identity component and the identity components of the
// objects that refer to it, as first and as second link. Main thread.
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectRecord final : public System::Object
{
    SCRIPT_CLASS(LevelObjectRecord, System::Object)

public:
    void Ctor();

    int32_t id = -1;
    Ref<LevelObjectIdentity> component;
    Ref<System::Collections::Generic::List<LevelObjectIdentity>> firstReferences;
    Ref<System::Collections::Generic::List<LevelObjectIdentity>> secondReferences;
};
} // namespace Brenvik
