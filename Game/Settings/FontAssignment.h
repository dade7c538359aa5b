#pragma once
// Fonts by key for the text mesh texts of the menus:
// - FontTable: the scene's list of (key, font asset) pairs.
// - FontAssignment: when enabled, gives the text mesh text on its object the font of the table's first
//   pair whose key equals its own (ordinal); without such a pair, a text or a table, the font stays.
// Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Packages/Veldtype/core/VLD_Text.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) FontTableEntry final : public System::Object
{
    SCRIPT_CLASS(FontTableEntry, System::Object)

public:
    Ref<System::String> key;
    Ref<Veldtype::VLD_FontAsset> font;
};

class FontTable final : public Ostrevan::Singleton<FontTable>
{
    SCRIPT_CLASS(FontTable, Ostrevan::Singleton<FontTable>)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<FontTableEntry>> fonts;
};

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
