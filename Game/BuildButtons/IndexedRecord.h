#pragma once
// One record of the game's record table (value, count, factor), the default one value 0, count 2, factor 2. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class IndexedRecord final : public System::Object
{
    SCRIPT_CLASS(IndexedRecord, System::Object)

public:
    int32_t value = 0;
    int32_t count = 2;
    float factor = 2.0f;
};
} // namespace Brenvik
