#pragma once
// A visibility of the level editor's panel that follows the record class of the current level. Main thread.
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class ICurrentLevelSource;

// The record classes of the current level, in the order the catalogue names them: a catalogue level (0),
// a level of the player's own (1), a downloaded level (2).
namespace LevelRecordClasses
{
constexpr int32_t kNone = -1;
int32_t IndexOf(const Ref<PlayableEntry>& level);
} // namespace LevelRecordClasses

// Shown while the level source has initialised and its current level's record class is one of
// allowedClasses.
class LevelClassVisibility final : public TypedUiVisibilityController<ICurrentLevelSource>
{
    SCRIPT_CLASS(LevelClassVisibility, TypedUiVisibilityController<ICurrentLevelSource>)

public:
    void Ctor();
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> allowedClasses;
};
} // namespace Brenvik
