#pragma once
// Script components the game object and component tests attach, written as game code writes them: an
// interface, a behaviour implementing it, one derived from that, and one that does not. The module
// "GameObjectTests.dll" is generated from this header (Tests/Generated/GameObjectTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace GameObjectTestScripts
{
class IHealth
{
    SCRIPT_INTERFACE(IHealth)

public:
    virtual int32_t GetHealth() = 0;
};

class Health : public QuarnEngine::MonoBehaviour, public IHealth
{
    SCRIPT_CLASS(Health, QuarnEngine::MonoBehaviour)

public:
    int32_t GetHealth() override { return m_Health; }
    // A message receiver: counts its calls and keeps the last value.
    void OnHit(ScriptRuntime::Ref<System::Object> value)
    {
        ++m_Hits;
        m_LastValue = value;
    }

    // A message receiver without a parameter.
    void OnPing() { ++m_Pings; }

    int32_t m_Health = 10;
    int32_t m_Hits = 0;
    int32_t m_Pings = 0;
    ScriptRuntime::Ref<System::Object> m_LastValue;
};

class BossHealth : public Health
{
    SCRIPT_CLASS(BossHealth, Health)
};

class Mover : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Mover, QuarnEngine::MonoBehaviour)

public:
    float m_Speed = 1.0f;
};

// Refers to a script component elsewhere in its hierarchy and records, when it wakes, whether that
// component is alive then.
class Leader : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Leader, QuarnEngine::MonoBehaviour)

public:
    void Awake() { m_FollowerAliveAtAwake = QuarnEngine::Object::op_Implicit(m_Follower); }

    ScriptRuntime::Ref<Mover> m_Follower;
    bool m_FollowerAliveAtAwake = false;
};

// The module "GameObjectTests.dll", after the core module; once.
void RegisterGameObjectTestScripts();
} // namespace GameObjectTestScripts
