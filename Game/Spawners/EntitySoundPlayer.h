#pragma once
// A sound player of level objects with its list of destruction sounds. Main thread.
#include "Game/Spawners/DestructionSound.h"
#include "Game/Spawners/EntitySoundPlayerBase.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class EntitySoundPlayer final : public EntitySoundPlayerBase
{
    SCRIPT_CLASS(EntitySoundPlayer, EntitySoundPlayerBase)

public:
    SCRIPT_HIDDEN static constexpr const char* kImpactSound = "entity_impact";
    void Ctor();
    Ref<System::Collections::Generic::List<DestructionSound>> destructionSounds;

protected:
    SCRIPT_HIDDEN bool FindRecord(int32_t kind, Ref<System::String>& sound) override;
    SCRIPT_HIDDEN const char* ImpactSound() override { return kImpactSound; }
};
} // namespace Brenvik
