#pragma once
// The scene's list of (key, font asset) pairs for the text mesh texts of the menus. Main thread.
#include "Game/Settings/FontTableEntry.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Packages/Veldtype/core/VLD_Text.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class FontTable final : public Ostrevan::Singleton<FontTable>
{
    SCRIPT_CLASS(FontTable, Ostrevan::Singleton<FontTable>)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<FontTableEntry>> fonts;
};
} // namespace Brenvik
