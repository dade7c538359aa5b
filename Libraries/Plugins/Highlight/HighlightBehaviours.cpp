/*
 * Gives three scene components their behaviour. The flasher and the spread scaler look up their
 * components in Awake and use them later, so Awake has to run before Start or Update. The toggler
 * instead runs an endless coroutine that waits first and then flips its target.
 */
#include "Libraries/Plugins/Highlight/HighlightBehaviours.h"

#include "Libraries/Plugins/Components/MotionBehaviours.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

void HighlightFlasher::Awake()
{
    m_Highlight = GetComponent<GlowHighlight>();
    if (!m_Highlight)
        m_Highlight = get_gameObject()->AddComponent<GlowHighlight>();
}

void HighlightFlasher::Start()
{
    m_Highlight->FlashingOn(QuarnEngine::Color{1.0f, 0.0f, 0.0f, 0.0f}, QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f},
                            kFlashRate);
}

void RandomBehaviourToggler::Start()
{
    StartCoroutine(ToggleForever());
}

void RandomBehaviourToggler::OnValidate()
{
    RepairIntervals(minInterval, maxInterval);
}

void RandomBehaviourToggler::Toggle()
{
    if (target)
        target->set_enabled(!target->get_enabled());
}

Ref<System::Collections::IEnumerator> RandomBehaviourToggler::ToggleForever()
{
    for (;;)
    {
        // A new wait is drawn each round, so changed intervals count from the next wait on.
        co_yield Ref<System::Object>(
            ScriptRuntime::New<QuarnEngine::WaitForSeconds>(QuarnEngine::Random::Range(minInterval, maxInterval)));
        Toggle();
    }
}

void BlurSpreadScaler::Awake()
{
    m_Effect = GetComponent<GlowCameraEffect>();
    m_Camera = GetComponent<QuarnEngine::Camera>();
    if (!m_Effect)
        ScriptRuntime::ThrowNullReference();
    m_BaseSpread = m_Effect->get_blurMinSpread();
}

void BlurSpreadScaler::Update()
{
    if (!m_Effect || !m_Camera)
        ScriptRuntime::ThrowNullReference();
    // Scaled from the spread stored in Awake, not from the effect's current one, so repeated
    // frames don't compound. With a base of 0.5 and a reference of 1080, a 2160-pixel view gets
    // 1.0.
    m_Effect->set_blurMinSpread(m_BaseSpread * m_Camera->get_pixelRect().get_height() / static_cast<float>(referenceHeight));
}
} // namespace OstrevanPlugins
