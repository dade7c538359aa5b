#pragma once
// One entry of an input glyph profile: an input command code and the glyph that shows it. Main thread.
#include "Game/Options/Glyphs/InputGlyph.h"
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

class SCRIPT_ATTR(Serializable) InputGlyphEntry final : public System::Object
{
    SCRIPT_CLASS(InputGlyphEntry, System::Object)

public:
    // An input command code (InputAction).
    int32_t command = 0;
    Ref<InputGlyph> glyph;
};
} // namespace Brenvik
