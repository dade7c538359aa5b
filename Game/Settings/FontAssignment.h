#pragma once
// FontAssignment: when enabled, gives the text mesh text on its object the font of the font table's first pair whose
// key equals its own (ordinal); without such a pair, a text or a table, the font stays. Main thread.
#include "Game/Settings/FontTable.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Packages/Veldtype/core/VLD_Text.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class FontAssignment final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(FontAssignment, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    // The first pair's font for key; null without one.
    static Ref<Veldtype::VLD_FontAsset> FindFont(Ref<FontTable> table, Ref<System::String> key);

    Ref<System::String> key;
};
} // namespace Brenvik
