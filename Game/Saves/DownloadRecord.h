#pragma once
// The sharing code's record of a downloaded level: its state (4: the file is ready), the path of the
// downloaded file, the id it is shown with and the source it came from. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class DownloadRecord final : public System::Object
{
    SCRIPT_CLASS(DownloadRecord, System::Object)

public:
    void Ctor(int32_t state_, Ref<System::String> filePath_, int32_t displayId_, Ref<System::Object> source_);

    static constexpr int32_t kReady = 4;

    int32_t state = 0;
    Ref<System::String> filePath;
    int32_t displayId = 0;
    Ref<System::Object> source;
};
} // namespace Brenvik
