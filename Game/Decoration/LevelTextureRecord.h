#pragma once
// LevelTextureRecord: a texture meant for one level (found by the texture's object name: the level's id
// with every "/" turned into "_") and the two vectors written with it; LevelTextureRecords finds them.
// Main thread.
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class SCRIPT_ATTR(Serializable) LevelTextureRecord final : public System::Object
{
    SCRIPT_CLASS(LevelTextureRecord, System::Object)

public:
    Ref<QuarnEngine::Texture> texture;
    QuarnEngine::Vector2 valuesA{100.0f, -5.0f};
    QuarnEngine::Vector2 valuesB{-1.0f, 1.0f};
};

using LevelTextureList = System::Collections::Generic::List<LevelTextureRecord>;
} // namespace Brenvik
