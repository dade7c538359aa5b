#pragma once
// Behaviours of the pool benchmark's prefab: three kinds with the engine messages the pools replay.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace PoolBench
{
class PartA : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PartA, QuarnEngine::MonoBehaviour)

public:
    void Awake() { ++m_Wakes; }
    void Start() {}
    void OnDestroy() {}
    int32_t m_Wakes = 0;
};

class PartB : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PartB, QuarnEngine::MonoBehaviour)

public:
    void Awake() { ++m_Wakes; }
    void OnDestroy() {}
    int32_t m_Wakes = 0;
};

class PartC : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PartC, QuarnEngine::MonoBehaviour)

public:
    void Start() {}
    float m_Value = 1.0f;
};

// The module "PoolBench.dll"; once.
void RegisterPoolBenchScripts();
} // namespace PoolBench
