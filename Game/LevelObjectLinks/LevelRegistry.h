#pragma once
// LevelRegistry: the placed level objects of a level by id. A record holds the object's id, its identity
// component and the identity components of the objects that refer to it, as first and as second link.
// One per level scene; main thread.
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectRecord.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelRegistry final : public Ostrevan::Singleton<LevelRegistry>
{
    SCRIPT_CLASS(LevelRegistry, Ostrevan::Singleton<LevelRegistry>)

public:
    void Ctor();
    // The record of that id, made for the identity when there is none; null for a null identity.
    Ref<LevelObjectRecord> Register(Ref<LevelObjectIdentity> identity);
    // The first record of that id; null when none.
    Ref<LevelObjectRecord> Find(int32_t id);

    Ref<System::Collections::Generic::List<LevelObjectRecord>> records;
};
} // namespace Brenvik
