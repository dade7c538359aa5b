#pragma once
// One level's recorded hash (stored inline in the table's list). Main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) LevelHashEntry final : public System::Object
{
    SCRIPT_CLASS(LevelHashEntry, System::Object)

public:
    Ref<System::String> levelName;
    int32_t contentHash = 0;
};
} // namespace Brenvik
