#pragma once
// A real conflict between this device's save and the cloud's copy, handed to the player: the two
// copies (their trailers tell device and time) and the player's decision, which the game's conflict
// screen writes. ConflictResolver is the game's part: the synchronised back end calls ShowConflict once
// when a conflict is announced, watches Decision, and finally yields the routine ConcludeConflict
// returns. Main thread.
#include "Libraries/FileSystem/Trailer/SaveContainer.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace OstrevanFiles
{
// Any value but None and KeepLocal counts as TakeCloud.
enum class ConflictDecision : int32_t
{
    None = 0,
    KeepLocal = 1,
    TakeCloud = 2,
};

class SaveConflict : public System::Object
{
    SCRIPT_CLASS(SaveConflict, System::Object)

public:
    void Ctor(Ref<SaveContainer> local, Ref<SaveContainer> cloud);

    Ref<SaveContainer> Local;
    Ref<SaveContainer> Cloud;
    ConflictDecision Decision = ConflictDecision::None;
};

class ConflictResolver : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConflictResolver, Ostrevan::ExtendedBehaviour)

public:
    // What it returns is not used.
    virtual Ref<System::Object> ShowConflict() = 0;
    // decision: a ConflictDecision's value; fromResync: found by a resync rather than at start-up.
    virtual Ref<System::Collections::IEnumerator> ConcludeConflict(int32_t decision, bool fromResync) = 0;
};
} // namespace OstrevanFiles

SCRIPT_ENUM(OstrevanFiles::ConflictDecision)
