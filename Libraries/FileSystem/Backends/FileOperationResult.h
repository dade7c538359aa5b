#pragma once
// The result objects every file-storage operation reports through: the caller makes one, hands it to
// the operation and watches Status until it leaves Pending (a back end may finish over several frames).
// A read stores its bytes in Data before it sets Status. A back end never sets Status back to Pending.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanFiles
{
using ScriptRuntime::Ref;

// The two test operations (FileExists, DirectoryExists) report Succeeded for yes and Failed for no.
enum class FileOperationStatus : int32_t
{
    Pending = 0,
    Succeeded = 1,
    Failed = 2,
};

class FileOperationResult : public System::Object
{
    SCRIPT_CLASS(FileOperationResult, System::Object)

public:
    FileOperationStatus Status = FileOperationStatus::Pending;
};

class FileReadResult : public System::Object
{
    SCRIPT_CLASS(FileReadResult, System::Object)

public:
    // Null until a read succeeds.
    Ref<System::Array<uint8_t>> Data;
    FileOperationStatus Status = FileOperationStatus::Pending;
};
} // namespace OstrevanFiles

SCRIPT_ENUM(OstrevanFiles::FileOperationStatus)
