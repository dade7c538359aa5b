#pragma once
// The script receiver of the 2D contacts benchmark: counts the collision messages and points it hears.
// The module "Physics2DContactsBench.dll" is generated from this header.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Physics2D/Collision2D.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Physics2DContactsBench
{
class ContactReceiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ContactReceiver, QuarnEngine::MonoBehaviour)

public:
    void OnCollisionEnter2D(ScriptRuntime::Ref<QuarnEngine::Collision2D> collision)
    {
        ++m_Messages;
        m_Points += collision->get_contactCount();
    }
    void OnCollisionStay2D(ScriptRuntime::Ref<QuarnEngine::Collision2D> collision)
    {
        ++m_Messages;
        m_Points += collision->get_contactCount();
    }

    int64_t m_Messages = 0;
    int64_t m_Points = 0;
};

void RegisterPhysics2DContactsBenchScripts();
} // namespace Physics2DContactsBench
