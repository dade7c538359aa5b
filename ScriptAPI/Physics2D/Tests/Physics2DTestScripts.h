#pragma once
// The script component the 2D physics script tests attach, written as game code writes it: it keeps
// what the collision and trigger messages hand it. The module "Physics2DTests.dll" is generated from
// this header (Tests/Generated/Physics2DTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Collision2D.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Physics2DTestScripts
{
class ContactListener : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ContactListener, QuarnEngine::MonoBehaviour)

public:
    void OnCollisionEnter2D(ScriptRuntime::Ref<QuarnEngine::Collision2D> collision)
    {
        ++m_CollisionEnters;
        m_LastCollision = collision;
        m_LastOther = collision->m_Collider;
        m_LastContactCount = collision->get_contactCount();
        if (m_LastContactCount > 0)
            m_LastNormal = collision->GetContact(0).get_normal();
    }
    void OnCollisionStay2D(ScriptRuntime::Ref<QuarnEngine::Collision2D> collision)
    {
        ++m_CollisionStays;
        m_LastCollision = collision;
    }
    void OnTriggerEnter2D(ScriptRuntime::Ref<QuarnEngine::Collider2D> other)
    {
        ++m_TriggerEnters;
        m_LastTrigger = other;
    }

    int32_t m_CollisionEnters = 0;
    int32_t m_CollisionStays = 0;
    int32_t m_TriggerEnters = 0;
    int32_t m_LastOther = 0;
    int32_t m_LastContactCount = 0;
    QuarnEngine::Vector2 m_LastNormal{};
    ScriptRuntime::Ref<QuarnEngine::Collision2D> m_LastCollision;
    ScriptRuntime::Ref<QuarnEngine::Collider2D> m_LastTrigger;
};

// Counts the collision exits of its game object (ContactListener hears no exits, so a game object
// without this component sends none).
class ExitListener : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ExitListener, QuarnEngine::MonoBehaviour)

public:
    void OnCollisionExit2D(ScriptRuntime::Ref<QuarnEngine::Collision2D>) { ++m_CollisionExits; }

    int32_t m_CollisionExits = 0;
};

// The module "Physics2DTests.dll", after the 2D physics module; once.
void RegisterPhysics2DTestScripts();
} // namespace Physics2DTestScripts
