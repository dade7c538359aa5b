#pragma once
// Runs one colour or float tween at a time as a coroutine on a host behaviour. Each frame the tween
// advances by the frame's time step (unscaled when the record says so) and sends the value for the
// elapsed share of the duration; the step that reaches the duration sends the end value, and the next frame sends it
// once more and ends. A record without a target ends at its first step sending nothing. On a host whose
// object is inactive no coroutine can run: the end value is sent at once. Playing a tween stops the one
// running. Main thread.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/FeatureValueTypes/UIValueTypes.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

namespace QuarnEngine::UI
{
// T: ColorTween or FloatTween.
template <class T> class TweenDriver
{
public:
    void Bind(ScriptRuntime::Ref<MonoBehaviour> host) { m_Host = host; }

    // The record is copied: later changes to the caller's record do not reach the running tween (its
    // event object is shared all the same).
    void PlayTween(T record)
    {
        if (!m_Host)
        {
            Debug::LogWarning(SCRIPT_STR("A tween was played without a live behaviour to run it on."));
            return;
        }
        CancelTween();
        if (!m_Host->get_gameObject()->get_activeInHierarchy())
        {
            record.TweenValue(1.0f);
            return;
        }
        m_Running = Routine(record);
        m_Host->StartCoroutine(m_Running);
    }

    void CancelTween()
    {
        if (m_Running.IsNull())
            return;
        if (m_Host)
            m_Host->StopCoroutine(m_Running);
        m_Running = nullptr;
    }

    // The routine started last, until the next PlayTween or CancelTween (also after it finished).
    const ScriptRuntime::Ref<System::Collections::IEnumerator>& GetRunning() const { return m_Running; }

private:
    // A copy of the record stepped once per frame; it reads nothing of the driver. (A member: clang 14
    // compiles coroutines that are not instance members into code the fuzz build cannot assemble.)
    ScriptRuntime::Ref<System::Collections::IEnumerator> Routine(T record)
    {
        if (!record.ValidTarget())
            co_return;
        // Compared before this frame's step: the step that reaches the duration sends progress 1
        // through the clamp, and the next one sends 1 again and ends.
        float elapsed = 0.0f;
        while (elapsed < record.GetDuration())
        {
            elapsed += record.GetIgnoreTimescale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
            record.TweenValue(Mathf::Clamp01(elapsed / record.GetDuration()));
            co_yield nullptr;
        }
        record.TweenValue(1.0f);
    }

    ScriptRuntime::Ref<MonoBehaviour> m_Host;
    ScriptRuntime::Ref<System::Collections::IEnumerator> m_Running;
};
} // namespace QuarnEngine::UI
