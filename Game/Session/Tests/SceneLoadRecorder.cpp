/*
 * Swaps in a hook table whose scene load entry notes the request, and puts the earlier table back
 * on destruction. The list is shared by all recorders and emptied at both ends.
 */
#include "Game/Session/Tests/SceneLoadRecorder.h"

namespace GameTests
{
namespace SceneLoadRecorderDetail
{
void* RecordLoad(const char* name, int32_t buildIndex, int32_t mode, int32_t, bool mustCompleteNextFrame)
{
    SceneLoadRecorder::Requests().push_back({name, buildIndex, mode, mustCompleteNextFrame});
    // Null, as no operation was started.
    return nullptr;
}
} // namespace SceneLoadRecorderDetail

SceneLoadRecorder::SceneLoadRecorder()
{
    m_Saved = GetAsyncOperationHooks();
    m_Hooks.loadSceneAsync = &SceneLoadRecorderDetail::RecordLoad;
    // Installs the address of a member, so the recorder must live until the destructor restores
    // the saved table.
    SetAsyncOperationHooks(&m_Hooks);
    Requests().clear();
}

SceneLoadRecorder::~SceneLoadRecorder()
{
    SetAsyncOperationHooks(m_Saved);
    Requests().clear();
}

std::vector<LoadRequest>& SceneLoadRecorder::Requests()
{
    static std::vector<LoadRequest> s_Requests;
    return s_Requests;
}
} // namespace GameTests
