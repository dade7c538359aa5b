#pragma once
// The script classes ScriptInvocationBench calls: a behaviour-like base with a virtual Update and a
// subclass overriding it. The module "Bench.dll" is generated from this header (Generated/ScriptInvocationBench.cpp).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace ScriptInvocationBench
{
class BenchBehaviour : public System::Object
{
    SCRIPT_CLASS(BenchBehaviour, System::Object)

public:
    virtual void Update()
    {
        m_Position += m_Speed;
        ++m_Frames;
    }
    float m_Position = 0.0f;
    float m_Speed = 0.5f;
    int32_t m_Frames = 0;
};

class BenchMover : public BenchBehaviour
{
    SCRIPT_CLASS(BenchMover, BenchBehaviour)

public:
    void Update() override
    {
        m_Position += m_Speed * 2.0f;
        ++m_Frames;
    }
};

// The module "Bench.dll"; once, after the runtime started.
void RegisterBenchScripts();
} // namespace ScriptInvocationBench
