#pragma once
// A pad button's glyph that shows an input command on the UI: a sprite and a material. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/UI/Image.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) InputGlyph final : public System::Object
{
    SCRIPT_CLASS(InputGlyph, System::Object)

public:
    Ref<QuarnEngine::Sprite> sprite;
    Ref<QuarnEngine::Material> material;
};
} // namespace Brenvik
