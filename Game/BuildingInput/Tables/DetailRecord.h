#pragma once
// DetailRecord: a record of the scene's third table, seven texts and the detail kinds it lists. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The kinds a detail record lists.
enum class DetailKind : int32_t
{
    A = 0,
    B = 1,
    C = 2,
};

class DetailRecord final : public System::Object
{
    SCRIPT_CLASS(DetailRecord, System::Object)

public:
    Ref<System::String> textA;
    Ref<System::String> textB;
    Ref<System::String> textC;
    Ref<System::String> textD;
    Ref<System::String> textE;
    Ref<System::String> textF;
    Ref<System::String> textG;
    // The kinds column split at ',', each piece trimmed and empty ones dropped, each the exact name of a
    // DetailKind; unset when the table has no "Kinds" column.
    Ref<System::Collections::Generic::List<DetailKind>> kinds;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::DetailKind)
