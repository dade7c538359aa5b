#pragma once
// LevelGatedParticipant: a staged move that takes part in every state only while the catalogue's first
// open entry of section 1 is the gated entry and that entry has status 1 or more; without a catalogue
// or an entry it stays out. Main thread.
#include "Game/StageParticipants/StagedMoveAnimation.h"

namespace Brenvik
{
class LevelGatedParticipant final : public StagedMoveAnimation
{
    SCRIPT_CLASS(LevelGatedParticipant, StagedMoveAnimation)

public:
    // The catalogue's scope of section 1 and the status the entry must have reached.
    SCRIPT_HIDDEN static constexpr int32_t kSectionOneScope = 2;
    SCRIPT_HIDDEN static constexpr int32_t kRequiredStatus = 1;

    bool IsVisibleInState(int32_t state) override;

    Ref<System::String> GatedEntryId;
};
} // namespace Brenvik
