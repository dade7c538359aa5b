#pragma once
// The script component the 3D physics script tests attach, written as game code writes it: it keeps
// what the collision messages hand it. The module "PhysicsTests.dll" is generated from this header
// (Tests/Generated/PhysicsTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Physics/Collision.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace PhysicsTestScripts
{
class CollisionListener : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CollisionListener, QuarnEngine::MonoBehaviour)

public:
    void OnCollisionEnter(ScriptRuntime::Ref<QuarnEngine::Collision> collision)
    {
        ++m_Enters;
        m_LastCollision = collision;
        m_LastOther = collision->m_Collider;
        m_LastContactCount = collision->get_contactCount();
        if (m_LastContactCount > 0)
        {
            m_LastNormal = collision->GetContact(0).get_normal();
            m_LastPoint = (*collision->get_contacts())[0].get_point();
        }
    }

    int32_t m_Enters = 0;
    int32_t m_LastOther = 0;
    int32_t m_LastContactCount = 0;
    QuarnEngine::Vector3 m_LastNormal{};
    QuarnEngine::Vector3 m_LastPoint{};
    ScriptRuntime::Ref<QuarnEngine::Collision> m_LastCollision;
};

// Registers "PhysicsTests.dll" (Tests/Generated/PhysicsTestScripts.cpp).
void RegisterPhysicsTestScripts();
} // namespace PhysicsTestScripts
