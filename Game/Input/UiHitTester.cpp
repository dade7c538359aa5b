/*
 * Puts a screen point into a reused pointer event, lets the current event system cast it into a
 * reused result list, and counts the hits without the excluded tag. Both public tests run through
 * Test, whose suspend flag also turns suspendedTarget off for the length of the cast.
 * WorldCanvasRaycaster reads that switch, so it must be off before RaycastAll.
 */
#include "Game/Input/UiHitTester.h"

#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace Brenvik
{
using namespace QuarnEngine::UI;

Ref<System::Object> UiHitTester::OnInitialize()
{
    // A target that is already set is kept; the scene is searched only to fill an empty one.
    if (!suspendedTarget)
        suspendedTarget = QuarnEngine::Object::FindObjectOfType<RaycastSwitch>();
    return Ostrevan::ExtendedBehaviour::OnInitialize();
}

Ref<System::String> UiHitTester::ExcludedTag()
{
    // Made at the first call and kept, so comparing tags creates no further strings.
    static const Ref<System::String> s_Tag = System::String::FromUtf8(kExcludedTag);
    return s_Tag;
}

bool UiHitTester::Test(float x, float y, bool suspend)
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (eventData)
        eventData->Reset();
    else
    {
        if (!system)
            ScriptRuntime::ThrowNullReference();
        eventData = ScriptRuntime::New<PointerEventData>(system);
    }
    if (!results)
        results = ScriptRuntime::New<RaycastResults>();
    eventData->set_position(QuarnEngine::Vector2{x, y});
    if (suspend)
    {
        if (!suspendedTarget)
            ScriptRuntime::ThrowNullReference();
        suspendedTarget->castEnabled = false;
    }
    // Turns the switch on in its destructor, which runs on each way out of Test; without suspend
    // the target is null and nothing is touched.
    struct SwitchBack // also when the cast raises
    {
        RaycastSwitch* target;
        ~SwitchBack()
        {
            if (target != nullptr)
                target->castEnabled = true;
        }
    } switchBack{suspend ? suspendedTarget.Get() : nullptr};
    // Reached with a null system when eventData exists from an earlier test.
    if (!system)
        ScriptRuntime::ThrowNullReference();
    system->RaycastAll(eventData, results);
    if (results->Count() == 0)
        return false;
    int32_t counted = 0;
    for (const RaycastResult& hit : *results)
    {
        if (!hit.gameObject->CompareTag(ExcludedTag()))
            ++counted;
    }
    return counted > 1;
}
} // namespace Brenvik
