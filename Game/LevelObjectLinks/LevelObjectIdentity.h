#pragma once
// LevelObjectIdentity: the id of a placed level object, the key of its record in the level registry.
// On an object the level editor handles, the id is the editor object's own id, so both name the object
// the same way; elsewhere it is the stored id. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectIdentity final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelObjectIdentity, Ostrevan::ExtendedBehaviour)

public:
    int32_t get_Id();

    int32_t id = -1;
};
} // namespace Brenvik
