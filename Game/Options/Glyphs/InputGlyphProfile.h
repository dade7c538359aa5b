#pragma once
// The input glyphs of one platform: a list of command codes with their glyph, a new profile holding every menu
// command once without glyphs. Main thread.
#include "Game/Options/Glyphs/InputGlyphEntry.h"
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

class SCRIPT_ATTR(Serializable) InputGlyphProfile final : public System::Object
{
    SCRIPT_CLASS(InputGlyphProfile, System::Object)

public:
    // The command codes of a new profile's entries, in their order.
    SCRIPT_HIDDEN static constexpr int32_t kDefaultCommands[] = {8, 9, 3, 11, 2, 0, 12, 7, 6, 5, 4, 10, 1};

    void Ctor();

    // An Ostrevan::Platform number.
    int32_t platform = 0;
    Ref<System::Collections::Generic::List<InputGlyphEntry>> entries;
};
} // namespace Brenvik
