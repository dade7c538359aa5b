#pragma once
// The alternate sound player of level objects with its list of destruction sounds. Main thread.
#include "Game/Spawners/DestructionSoundAlt.h"
#include "Game/Spawners/EntitySoundPlayerBase.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class EntitySoundPlayerAlt final : public EntitySoundPlayerBase
{
    SCRIPT_CLASS(EntitySoundPlayerAlt, EntitySoundPlayerBase)

public:
    SCRIPT_HIDDEN static constexpr const char* kImpactSound = "entity_impact_alt";
    void Ctor();
    Ref<System::Collections::Generic::List<DestructionSoundAlt>> destructionSounds;

protected:
    SCRIPT_HIDDEN bool FindRecord(int32_t kind, Ref<System::String>& sound) override;
    SCRIPT_HIDDEN const char* ImpactSound() override { return kImpactSound; }
};
} // namespace Brenvik
