#include "Libraries/FileSystem/Tests/FileSystemTestScripts.h"

namespace FileSystemTests
{
Ref<System::Object> RecordingConflictResolver::ShowConflict()
{
    m_Calls.push_back("show");
    return Ref<System::Object>();
}

Ref<System::Collections::IEnumerator> RecordingConflictResolver::ConcludeConflict(int32_t decision, bool fromResync)
{
    m_Calls.push_back("conclude " + std::to_string(decision) + (fromResync ? " resync" : " start"));
    co_return;
}
} // namespace FileSystemTests
