#pragma once
// JointSearch: which joints a search at a model point walks, by name: the preview joints or the real
// ones, and whether a joint is made there when none is found (a preview search that creates looks at the
// real joints first). The default finds a real joint and makes none. Plain value, main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
struct JointSearch
{
    SCRIPT_STRUCT(JointSearch)

    bool create = false;
    bool preview = false;
};
} // namespace Brenvik
