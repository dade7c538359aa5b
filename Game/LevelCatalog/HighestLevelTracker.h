#pragma once
// The statistics of the level catalogue kept in the save data: per entry kind (0 and 1) the highest level
// number reached and the number of levels solved at the second tier. The numbers live in the statistics
// record of the save data the level progress store holds (LevelProgressStore.Instance): kind 0 in its first
// and third counters, kind 1 in its second and fourth; without a store nothing is read (0) or kept. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class HighestLevelTracker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(HighestLevelTracker, Ostrevan::ExtendedBehaviour)

public:
    // For a level entry: raises the highest number of its kind to the entry's number (its number text
    // read as an integer); never lowers it. Other objects, and kinds other than 0 and 1, are ignored.
    void Raise(Ref<System::Object> entry);
    int32_t GetHighest(int32_t kind);
    void SetSolvedCount(int32_t kind, int32_t count);
    int32_t GetSolvedCount(int32_t kind);

private:
    // The counter of the kind (0 or 1) in the save data's statistics (made when missing); null without a
    // store or for another kind.
    SCRIPT_HIDDEN static int32_t* Counter(int32_t kind, bool solved);
};
} // namespace Brenvik
