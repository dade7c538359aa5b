#pragma once
// LevelTextureRecord: a texture meant for one level (found by the texture's object name: the level's id
// with every "/" turned into "_") and the two vectors written with it; LevelTextureRecords holds the
// lookup the level's theme material and the level material switcher share: records whose texture was
// destroyed are dropped first, then the first by name is taken, or a new empty one appended. Main thread.
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class Material;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class PlayableEntry;

class SCRIPT_ATTR(Serializable) LevelTextureRecord final : public System::Object
{
    SCRIPT_CLASS(LevelTextureRecord, System::Object)

public:
    Ref<QuarnEngine::Texture> texture;
    QuarnEngine::Vector2 valuesA{100.0f, -5.0f};
    QuarnEngine::Vector2 valuesB{-1.0f, 1.0f};
};

using LevelTextureList = System::Collections::Generic::List<LevelTextureRecord>;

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
