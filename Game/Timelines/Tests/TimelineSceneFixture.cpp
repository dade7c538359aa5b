/*
 * Builds timeline objects switched off, fills in their fields, then activates them and steps the
 * scene, so that initialisation sees the final settings. The holder is listed among the scene's
 * roots before any component is added to it.
 */
#include "Game/Timelines/Tests/TimelineSceneFixture.h"

namespace GameTests
{
Ref<QuarnEngine::GameObject> TimelineSceneFixture::Holder(const char* name)
{
    Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    m_Scene.roots.push_back(holder);
    holder->SetActive(false);
    return holder;
}

TimelineSceneFixture::Timed TimelineSceneFixture::MakeTimeline(float duration, bool startsRunning)
{
    Ref<QuarnEngine::GameObject> holder = Holder("Timeline");
    Timed made;
    made.timeline = holder->AddComponent<Brenvik::AnimationTimeline>();
    made.timeline->startsRunning = startsRunning;
    // A duration of exactly 0 still puts the probe on the timeline's own object; -1 puts it on a
    // separate object.
    if (duration >= 0.0f)
        made.probe = holder->AddComponent<TimelineProbe>();
    else
        made.probe = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Part"))
                         ->AddComponent<TimelineProbe>();
    if (duration < 0.0f)
        made.probe->get_transform()->SetParent(holder->get_transform(), false);
    made.probe->duration = duration;
    holder->SetActive(true);
    Steps(2);
    return made;
}
} // namespace GameTests
