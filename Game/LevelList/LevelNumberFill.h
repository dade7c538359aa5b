#pragma once
// LevelNumberFill: fills the image of its object by the current level's number: n/60 for one of the
// catalogue's own levels whose id is a decimal number n (so 60 and above fill it), 1/60 for any other
// level and without one. An own level whose id is not a decimal number logs one error and shows 1/60, so
// a bad id never breaks the refresh. The state broadcaster is only watched. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace QuarnEngine::UI
{
class Image;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelSource;
class PlayableEntry;
class StateBroadcaster;

class LevelNumberFill final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelNumberFill, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kFullLevel = 60;
    SCRIPT_HIDDEN static constexpr const char* kBadNumber = "Level number fill: the level id is not a decimal number: ";

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    // The fill for a level (or none).
    static float FillOf(Ref<PlayableEntry> level);

    Ref<LevelSource> levelSource;
    Ref<QuarnEngine::UI::Image> image;
    Ref<StateBroadcaster> refreshSource; // a new state may come with a new level

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
