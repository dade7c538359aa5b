#pragma once
// A data asset recording, per level name, the content hash the game expects of the level's object list (edited with the
// game's own levels, referenced by the level object loader). The content hash of a list is the library's 32-bit byte
// hash (Checksum.Hash32) of the level file bytes the level file codec writes for LevelObjectCapture.CloneForHash of it
// (the flag cleared, members marked excludeFromHash and components emptied by that left out); 0 when the codec does not
// write it. Check judges a name by the first entry of that name (names compare ordinally): 0 the hash matches, 1 it
// differs, 2 no entry; 1 and 2 log one error each. Main thread.
#include "Game/LevelData/LevelHashEntry.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelHashTable final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(LevelHashTable, QuarnEngine::ScriptableObject)

public:
    static constexpr int32_t kMatches = 0;
    static constexpr int32_t kDiffers = 1;
    static constexpr int32_t kUnknownLevel = 2;

    void Ctor();

    // settings: the level file header's pairs the codec is given (none: its defaults).
    static int32_t ComputeContentHash(
        Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> data,
        Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> settings);
    int32_t Check(Ref<System::String> levelName, int32_t contentHash);
    // Check's answer without its error: for a caller that reports the refusal itself, once.
    SCRIPT_HIDDEN int32_t Judge(Ref<System::String> levelName, int32_t contentHash) const;

    Ref<System::Collections::Generic::List<LevelHashEntry>> entries;
};
} // namespace Brenvik
