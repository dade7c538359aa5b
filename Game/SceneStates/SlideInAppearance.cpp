/*
 * Slides a target from an offset start to its home position after a level is selected.
 * Initialisation works out the direction, hides the renderers, records home and moves the target,
 * then starts the routine that waits, decides visibility and advances the slide frame by frame.
 * The start and home positions are shared by all these steps, so they must be set before
 * SetProgress is used.
 */
#include "Game/SceneStates/SlideInAppearance.h"

#include "Game/LevelCatalog/LevelEntry.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/YieldInstruction.h"

namespace Brenvik
{
using QuarnEngine::Vector3;

Ref<System::Object> SlideInAppearance::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SlideInAppearance::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(ExtendedBehaviour::OnInitialize(), ResolveComponent<LevelSelection>(this, levelSelection));
    // The direction and up axis are taken in the parent's frame: the object's own rotation is undone first.
    Ref<QuarnEngine::Transform> own = get_transform();
    // The world rotation is the parent's times the object's own, so applying the inverse first
    // cancels the latter: turning the object itself doesn't turn its slide.
    const QuarnEngine::Quaternion undoOwn = QuarnEngine::Quaternion::Inverse(own->get_localRotation());
    worldDirection = own->TransformDirection(undoOwn * slideDirection);
    worldUp = own->TransformDirection(undoOwn * Vector3{0.0f, 1.0f, 0.0f});
    SetRenderersVisible(false);
    // Home must be captured before PlaceAtStart, which computes the start from it and moves the
    // same target.
    CaptureHome();
    PlaceAtStart();
    if (levelSelection)
        StartRoutine(SlideRoutine());
}

void SlideInAppearance::CaptureHome()
{
    homePosition = slideTarget->get_position();
}

void SlideInAppearance::PlaceAtStart()
{
    // Vector equality is the engine's: a squared distance below 1e-10.
    const bool vertical = worldDirection == worldUp || worldDirection == -worldUp;
    // For example, a distance of 3 with a world x scale of 2 puts the start 6 units from home
    // along a unit direction.
    const float distance = vertical ? verticalDistance : horizontalDistance;
    startPosition = homePosition + worldDirection * (distance * get_transform()->get_lossyScale().x);
    slideTarget->set_position(startPosition);
}

void SlideInAppearance::SetProgress(float progress)
{
    slideTarget->set_position(Vector3::Lerp(startPosition, homePosition, QuarnEngine::Mathf::Clamp01(progress)));
}

void SlideInAppearance::SetRenderersVisible(bool visible)
{
    // Renderers added to the hierarchy after this first collection are not switched.
    if (!renderers)
        renderers = get_gameObject()->GetComponentsInChildren<QuarnEngine::Renderer>();
    for (int32_t i = 0; i < renderers->Length(); ++i)
        if (Ref<QuarnEngine::Renderer> renderer = (*renderers)[i])
            renderer->set_enabled(visible);
}

bool SlideInAppearance::IsInRange()
{
    Ref<LevelEntry> entry = levelSelection ? ScriptRuntime::As<LevelEntry>(levelSelection->get_Selected().Get()) : Ref<LevelEntry>();
    if (!entry)
        return false;
    const int32_t number = entry->get_SequenceNumber();
    // Both ends count: 3 to 5 accepts 3, 4 and 5, while a visibleFrom above visibleTo accepts
    // nothing.
    return visibleFrom <= number && number <= visibleTo;
}

Ref<System::Collections::IEnumerator> SlideInAppearance::SlideRoutine()
{
    while (!levelSelection->get_Selected())
        co_yield Ref<System::Object>();
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(slideDelay));
    // The range is tested after the delay, so the entry selected by then decides. Out of range,
    // the slide still runs with the renderers hidden.
    SetRenderersVisible(IsInRange());
    const bool vertical = slideDirection.y != 0.0f;
    Ref<QuarnEngine::AnimationCurve> curve = vertical ? verticalCurve : horizontalCurve;
    for (float t = 0.0f;;)
    {
        // The last step sets progress to exactly 1, so the target ends at home whatever the
        // curve's end value. This needs a positive slideSpeed, as t wouldn't grow otherwise.
        if (t > 1.0f)
        {
            SetProgress(1.0f);
            co_return;
        }
        SetProgress(QuarnEngine::Mathf::Min(1.0f, curve->Evaluate(t)));
        t += slideSpeed * QuarnEngine::Time::get_deltaTime();
        co_yield Ref<System::Object>();
    }
}
} // namespace Brenvik
