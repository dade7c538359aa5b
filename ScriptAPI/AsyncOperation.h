#pragma once
// QuarnEngine.AsyncOperation: the script-side handle of loading or unloading work that completes some
// frames later. m_Ptr (offset 16) is the engine's native operation; a coroutine that yields this object
// resumes when the operation completes. Main thread.
#include "ScriptAPI/YieldInstruction.h"

namespace QuarnEngine
{
class AsyncOperation : public YieldInstruction
{
    SCRIPT_CLASS(AsyncOperation, YieldInstruction)

public:
    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine
