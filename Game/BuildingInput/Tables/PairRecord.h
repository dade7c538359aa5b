#pragma once
// PairRecord: a record of the scene's second table, two texts. Main thread.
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

class PairRecord final : public System::Object
{
    SCRIPT_CLASS(PairRecord, System::Object)

public:
    Ref<System::String> first;
    Ref<System::String> second;
};
} // namespace Brenvik
