#pragma once
// The hit handler the ray-cast collision detection tests put beside the detection: it answers every
// hit alike and keeps each hit with the layer its object was on and where the body was when told.
#include "Libraries/StandardScripts/Physics/RaycastCollisionDetection.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace StandardScriptsTests
{
class SweepHandler : public QuarnEngine::MonoBehaviour, public Ostrevan::IRaycastCollisionHandler
{
    SCRIPT_CLASS(SweepHandler, QuarnEngine::MonoBehaviour)

public:
    int32_t OnRaycastCollision(ScriptRuntime::Ref<Ostrevan::RaycastCollisionHit> hit) override
    {
        if (!m_Hits)
            m_Hits = ScriptRuntime::New<System::Collections::Generic::List<Ostrevan::RaycastCollisionHit>>();
        m_Hits->Add(hit);
        m_Layers.push_back(get_gameObject()->get_layer());
        m_BodyPositions.push_back(GetComponent<QuarnEngine::Rigidbody>()->get_position());
        return m_Answer;
    }
    int32_t Count() const { return m_Hits ? m_Hits->Count() : 0; }

    int32_t m_Answer = 0;
    ScriptRuntime::Ref<System::Collections::Generic::List<Ostrevan::RaycastCollisionHit>> m_Hits;
    SCRIPT_HIDDEN std::vector<int32_t> m_Layers;
    SCRIPT_HIDDEN std::vector<QuarnEngine::Vector3> m_BodyPositions;
};
} // namespace StandardScriptsTests
