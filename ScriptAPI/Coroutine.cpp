#include "ScriptAPI/Coroutine.h"

#include "Runtime/Mono/MonoBehaviourBindings.h"

namespace QuarnEngine
{
// The finaliser: runs at a safe point on the main thread, never inside the call that dropped the object.
Coroutine::~Coroutine()
{
    if (m_Ptr != nullptr)
        MonoBehaviourBindings::ReleaseCoroutine(m_Ptr);
    m_Ptr = nullptr;
}
} // namespace QuarnEngine
