#pragma once
// EditorObjectVariant: one variant of an editor object kind: the key under which the editor object
// factory creates it, its palette icon (a sprite, for a palette; none reads it) and
// whether the palette leaves it out. Scene data; main thread.
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Sprite.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class EditorObjectVariant final : public System::Object
{
    SCRIPT_CLASS(EditorObjectVariant, System::Object)

public:
    Ref<System::String> prefabKey;
    Ref<QuarnEngine::Sprite> icon;
    bool hidden = false;
};
} // namespace Brenvik
