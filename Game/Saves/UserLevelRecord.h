#pragma once
// The player's record of a level stored on the device: its file path, two display strings (a title and a
// note) and a descriptor of two strings and an int. DisplayName is made once from the file name (without
// its extension); Refresh tells the record's views that its fields changed. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class UserLevelRecord final : public System::Object
{
    SCRIPT_CLASS(UserLevelRecord, System::Object)

public:
    void Ctor(Ref<System::String> filePath_);

    Ref<System::String> get_FilePath() { return filePath; }
    Ref<System::String> get_DisplayName();
    // Raises Refreshed.
    void Refresh();
    SCRIPT_EVENT_ON(Refreshed, refreshed, System::Action<>)

    Ref<System::String> filePath;
    Ref<System::String> displayName;
    Ref<System::String> title;
    Ref<System::String> note;
    Ref<System::String> descriptorFirst;
    Ref<System::String> descriptorSecond;
    int32_t descriptorValue = 0;
    Ref<System::Action<>> refreshed;
};
} // namespace Brenvik
