/*
 * Switches between StartCapture and StopCapture as the editor's layer and the level state change.
 * Initialize must finish first: it resolves the two components that OnRefresh consults and saves
 * the motion-blur setting that StopCapture writes back. Both switches can be repeated, as starting
 * empties and refills the lists and stopping writes the same saved value again.
 */
#include "Game/LevelEditor/BackgroundCapture.h"

#include "Game/LevelLoading/LevelRoot.h"
#include "Game/LevelState/LevelState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void BackgroundCapture::Ctor()
{
    // Made once and later only cleared, so StartCapture can use both lists without a null check.
    capturedRenderers = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Renderer>>();
    capturedBehaviours = ScriptRuntime::New<System::Collections::Generic::List<PaletteSpriteSelector>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> BackgroundCapture::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> BackgroundCapture::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<LevelEditor>(this, levelEditor),
                                       ResolveComponent<StateBroadcaster>(this, stateBroadcaster));
    // Must be read before the first StopCapture, which would otherwise write the field's initial
    // false into the profile.
    savedMotionBlur = MotionBlur()->get_enabled();
    StopCapture();
}

Ref<PostProcessing::MotionBlurModel> BackgroundCapture::MotionBlur()
{
    // Covers a missing profile as well as a profile without a motion-blur model.
    if (!postProcessingProfile || postProcessingProfile->motionBlur.IsNull())
        ScriptRuntime::ThrowNullReference("BackgroundCapture: no post-processing profile");
    return postProcessingProfile->motionBlur;
}

void BackgroundCapture::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    int32_t layer = 0;
    if (Ostrevan::DependencyReadiness::IsDependencyReady(this, Ref<System::Object>(stateBroadcaster)))
    {
        if (stateBroadcaster->state != LevelState::kStopped)
        {
            StopCapture();
            return;
        }
        // Without an editor the layer counts as 0, which leads to StopCapture.
        layer = levelEditor ? levelEditor->get_TerrainLayer() : 0;
    }
    else if (Ostrevan::DependencyReadiness::IsDependencyReady(this, Ref<System::Object>(levelEditor)))
    {
        layer = levelEditor->get_TerrainLayer();
        // Without a broadcaster just a change of layer acts. lastLayer starts at 0, so a first
        // refresh on layer 0 does nothing, and a move from 0 to 1 starts a capture.
        if (layer == lastLayer)
            return;
        lastLayer = layer;
    }
    else
        return;
    if (layer == kCapturedLayer)
        StartCapture();
    else
        StopCapture();
}

void BackgroundCapture::StartCapture()
{
    MotionBlur()->set_enabled(false);
    active = true;
    Ref<LevelRoot> root = LevelRoot::Find();
    if (!root)
        ScriptRuntime::ThrowNullReference("BackgroundCapture: no level root");

    capturedRenderers->Clear();
    Ref<System::Array<QuarnEngine::Component>> renderers =
        root->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::Renderer>(), true);
    for (int32_t i = 0; i < renderers->Length(); ++i)
    {
        Ref<QuarnEngine::Renderer> renderer = ScriptRuntime::Cast<QuarnEngine::Renderer>((*renderers)[i].Get());
        const QuarnEngine::Bounds bounds = renderer->get_bounds();
        // Tests the left edge of the bounds: with centre 5 and extent 3 the edge is 2, so a
        // threshold of 2 still takes the renderer in.
        if (renderer->get_enabled() && bounds.get_center().x - bounds.get_extents().x <= thresholdX)
            capturedRenderers->Add(renderer);
    }

    capturedBehaviours->Clear();
    Ref<System::Array<QuarnEngine::Component>> pieces =
        root->GetComponentsInChildren(ScriptRuntime::TypeOf<PaletteSpriteSelector>(), true);
    for (int32_t i = 0; i < pieces->Length(); ++i)
    {
        Ref<PaletteSpriteSelector> piece = ScriptRuntime::Cast<PaletteSpriteSelector>((*pieces)[i].Get());
        // Goes by position, not bounds: a piece at 5 stays out at that same threshold, however
        // wide it is.
        if (piece->get_enabled() && piece->get_transform()->get_position().x <= thresholdX)
            capturedBehaviours->Add(piece);
    }
}

void BackgroundCapture::StopCapture()
{
    MotionBlur()->set_enabled(savedMotionBlur);
    active = false;
}

void BackgroundCapture::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    active = false;
}
} // namespace Brenvik
