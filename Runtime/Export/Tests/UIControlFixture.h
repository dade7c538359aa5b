#pragma once
// The canvas UI's controls made in code: rectangle objects placed in world units (which a press seen by
// no camera reads as screen points), an event system for pointer events made by hand, and the time and
// delayed-call managers on a fake clock, so that a frame steps the unscaled time, runs the pending Start
// calls and resumes the coroutines waiting for the next frame or its end. The application counts as
// playing.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace UIControlTests
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class UIControlFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    UIControlFixture() = default;
    explicit UIControlFixture(std::vector<const char*> featureModules) : ScriptAPIFixture(std::move(featureModules)) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Managers.Create(1.0 / 60.0);
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
        m_EventSystem = Object("EventSystem")->AddComponent<QuarnEngine::UI::EventSystem>();
    }
    void TearDown() override
    {
        SetIsPlaying(m_WasPlaying);
        m_Managers.Destroy();
        ScriptAPIFixture::TearDown();
    }

    Ref<QuarnEngine::GameObject> Object(const char* name, const Ref<QuarnEngine::GameObject>& parent = {})
    {
        ::Transform* under = parent ? static_cast<::Transform*>(parent->get_transform()->GetCachedPtr()) : nullptr;
        return WrapperOf<QuarnEngine::GameObject>(&MakeGameObject(name, under, true));
    }
    static Ref<QuarnEngine::RectTransform> RectOf(const Ref<QuarnEngine::GameObject>& object)
    {
        return ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
    }
    // A rectangle whose lower-left corner sits at (x, y) from its parent's lower-left corner (from the
    // world origin without a parent), pivoted there.
    Ref<QuarnEngine::GameObject> Placed(const char* name, const Ref<QuarnEngine::GameObject>& parent, Rect place)
    {
        Ref<QuarnEngine::GameObject> object = Object(name, parent);
        Ref<QuarnEngine::RectTransform> rect = RectOf(object);
        rect->set_anchorMin(Vector2{0, 0});
        rect->set_anchorMax(Vector2{0, 0});
        rect->set_pivot(Vector2{0, 0});
        rect->set_sizeDelta(Vector2{place.m_Width, place.m_Height});
        rect->set_anchoredPosition(Vector2{place.m_XMin, place.m_YMin});
        return object;
    }
    // A rectangle filling its parent, shrunk by the size delta and pivoted at its centre.
    Ref<QuarnEngine::GameObject> Filling(const char* name, const Ref<QuarnEngine::GameObject>& parent, Vector2 sizeDelta = {})
    {
        Ref<QuarnEngine::GameObject> object = Object(name, parent);
        Ref<QuarnEngine::RectTransform> rect = RectOf(object);
        rect->set_anchorMin(Vector2{0, 0});
        rect->set_anchorMax(Vector2{1, 1});
        rect->set_pivot(Vector2{0.5f, 0.5f});
        rect->set_sizeDelta(sizeDelta);
        rect->set_anchoredPosition(Vector2{0, 0});
        return object;
    }

    // A left-button event pressed at `press` whose pointer is at `at`.
    Ref<QuarnEngine::UI::PointerEventData> Pointer(Vector2 press, Vector2 at)
    {
        Ref<QuarnEngine::UI::PointerEventData> data = ScriptRuntime::New<QuarnEngine::UI::PointerEventData>(m_EventSystem);
        QuarnEngine::UI::RaycastResult hit{};
        hit.screenPosition = press;
        data->set_pointerPressRaycast(hit);
        data->set_pressPosition(press);
        data->set_position(at);
        return data;
    }
    Ref<QuarnEngine::UI::PointerEventData> Pointer(Vector2 at) { return Pointer(at, at); }

    // One frame of `seconds`: the clock and the time, the Start calls and next-frame coroutines, then
    // (after `late`, the late update's place) the coroutines waiting for the frame's end.
    template <class Late> void Frame(double seconds, Late&& late)
    {
        m_Clock.Advance(seconds);
        m_Managers.Time().Update();
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
        late();
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedEndOfFrame);
        ScriptingReachSafePoint();
    }
    void Frame(double seconds = 1.0 / 60.0)
    {
        Frame(seconds, [] {});
    }

    FakeLoopClock m_Clock;
    LoopTestManagers m_Managers;
    Ref<QuarnEngine::UI::EventSystem> m_EventSystem;
    bool m_WasPlaying = false;
};
} // namespace UIControlTests
