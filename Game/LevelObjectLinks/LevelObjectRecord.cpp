/*
 * Gives each record two empty lists of its own, so referrers can be added right after
 * construction.
 */
#include "Game/LevelObjectLinks/LevelObjectRecord.h"

namespace Brenvik
{
void LevelObjectRecord::Ctor()
{
    firstReferences = ScriptRuntime::New<System::Collections::Generic::List<LevelObjectIdentity>>();
    secondReferences = ScriptRuntime::New<System::Collections::Generic::List<LevelObjectIdentity>>();
    System::Object::Ctor();
}
} // namespace Brenvik
