#pragma once
// EditorObjectVariant: one variant of an editor object kind: the key under which the editor object
// factory creates it, its palette icon (a sprite asset, for a palette; none reads it) and
// whether the palette leaves it out. Scene data; main thread.
#include "ScriptAPI/Core/Object.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class EditorObjectVariant final : public System::Object
{
    SCRIPT_CLASS(EditorObjectVariant, System::Object)

public:
    Ref<System::String> prefabKey;
    Ref<QuarnEngine::Object> icon;
    bool hidden = false;
};
} // namespace Brenvik
