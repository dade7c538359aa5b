#pragma once
// Script components the game object and component tests attach, written as game code writes them: an
// interface, a behaviour implementing it, one derived from that, and one that does not; and an image
// effect for the camera tests. The module
// "GameObjectTests.dll" is generated from this header (Tests/Generated/GameObjectTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RenderTexture.h"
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

// An image effect on a camera's game object: counts the camera's calls of its OnRenderImage and keeps
// the last textures it was handed; it draws nothing.
class ImageEffectProbe : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ImageEffectProbe, QuarnEngine::MonoBehaviour)

public:
    void OnRenderImage(ScriptRuntime::Ref<QuarnEngine::RenderTexture> source,
                       ScriptRuntime::Ref<QuarnEngine::RenderTexture> destination)
    {
        ++m_Calls;
        m_Source = source;
        m_Destination = destination;
    }

    int32_t m_Calls = 0;
    ScriptRuntime::Ref<QuarnEngine::RenderTexture> m_Source;
    ScriptRuntime::Ref<QuarnEngine::RenderTexture> m_Destination;
};

// The module "GameObjectTests.dll", after the core module; once.
void RegisterGameObjectTestScripts();
} // namespace GameObjectTestScripts
