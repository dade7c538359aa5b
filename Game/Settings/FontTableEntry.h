#pragma once
// One pair of the font table: a key and its font asset. Main thread.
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
} // namespace Brenvik
