#pragma once
// Script classes of the file-storage tests: a conflict resolver that records what the back end asked
// of it and answers with a routine that ends at once.
#include "Libraries/FileSystem/Sync/SaveConflict.h"

#include <string>
#include <vector>

namespace FileSystemTests
{
using ScriptRuntime::Ref;

void RegisterFileSystemTestScripts();

class RecordingConflictResolver : public OstrevanFiles::ConflictResolver
{
    SCRIPT_CLASS(RecordingConflictResolver, OstrevanFiles::ConflictResolver)

public:
    Ref<System::Object> ShowConflict() override;
    Ref<System::Collections::IEnumerator> ConcludeConflict(int32_t decision, bool fromResync) override;

    // "show", "conclude <decision> <fromResync>", in order.
    SCRIPT_HIDDEN std::vector<std::string> m_Calls;
};
} // namespace FileSystemTests
