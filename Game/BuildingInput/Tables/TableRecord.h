#pragma once
// TableRecord: a record of the scene's first table (read by TableData from its CSV text asset): its name, two
// texts and its tags. A text column that the row or the header lacks reads as null. Main thread.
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

class TableRecord : public System::Object
{
    SCRIPT_CLASS(TableRecord, System::Object)

public:
    Ref<System::String> name;
    Ref<System::String> textA;
    Ref<System::String> textB;
    // The tags column split at ';', empty pieces kept, nothing trimmed.
    Ref<System::Collections::Generic::List<System::String>> tags;
};
} // namespace Brenvik
