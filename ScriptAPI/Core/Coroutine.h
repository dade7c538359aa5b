#pragma once
// QuarnEngine.Coroutine: the script-side handle of a running coroutine, returned by StartCoroutine and
// yielded to wait for it. m_Ptr (offset 16) is the engine's native record; the finaliser gives the record
// back to the engine, which frees it once nothing else holds it. Main thread.
#include "ScriptAPI/Core/YieldInstruction.h"

namespace QuarnEngine
{
class Coroutine final : public YieldInstruction
{
    SCRIPT_CLASS(Coroutine, YieldInstruction)

public:
    ~Coroutine() override;

    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine
