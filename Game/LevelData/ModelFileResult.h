#pragma once
// The results of the packaged model files (level files and the save file), both directions; callers
// compare with Ok. 1 is never produced.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class ModelFileResult : int32_t
{
    // A null model, data that is no header, a body that does not decompress or read.
    Failed = 0,
    UnsupportedVersion = 2,
    Ok = 3,
    // A body length outside 1 to 104857600, or fewer body bytes than announced.
    BadPayloadLength = 4,
    ChecksumMismatch = 5,
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::ModelFileResult)
