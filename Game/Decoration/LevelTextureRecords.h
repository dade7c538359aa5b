#pragma once
// LevelTextureRecords: the lookup of level texture records the level's theme material and the level
// material switcher share: records whose texture was destroyed are dropped first, then the first by name
// is taken, or a new empty one appended. Main thread.
#include "Game/Decoration/LevelTextureRecord.h"

namespace QuarnEngine
{
class Material;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class PlayableEntry;

class LevelTextureRecords final : public System::Object
{
    SCRIPT_CLASS(LevelTextureRecords, System::Object)

public:
    // The key of a level: its id with "/" replaced by "_".
    static Ref<System::String> KeyOf(Ref<PlayableEntry> level);
    // Whether a record has a live texture of that name.
    static bool Has(Ref<LevelTextureList> records, Ref<System::String> name);
    static Ref<LevelTextureRecord> FindOrAdd(Ref<LevelTextureList> records, Ref<System::String> name);
    // The record's texture under textureProperty, or none and the clearing colours (0,0,0,0), (1,1,1,1).
    static void ApplyNone(Ref<QuarnEngine::Material> material, Ref<System::String> textureProperty,
                          Ref<System::String> colourA, Ref<System::String> colourB);
};
} // namespace Brenvik
