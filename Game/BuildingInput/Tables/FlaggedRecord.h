#pragma once
// FlaggedRecord: a first-table record of the kind "Flagged" or "Alternate", with its "Active" column read; a
// flagged record without it, or holding only blanks, is dropped. Main thread.
#include "Game/BuildingInput/Tables/TableRecord.h"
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
class FlaggedRecord final : public TableRecord
{
    SCRIPT_CLASS(FlaggedRecord, TableRecord)

public:
    bool active = false;
    // 0 for the kind "Flagged", 1 for "Alternate".
    int32_t variant = 0;
};
} // namespace Brenvik
