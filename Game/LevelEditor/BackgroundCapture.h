#pragma once
// BackgroundCapture: the level editor's capture of the level left of thresholdX while terrain layer 1
// is edited. At each refresh (the broadcaster or the editor changed) it is active only while the
// broadcaster is in kStopped and the editor on layer 1 (without a ready broadcaster: when the editor's
// layer changes to 1); starting collects the level root's renderers (inactive ones included) that are
// enabled and whose world bounds begin left of the threshold, and its terrain pieces that are enabled
// and placed at or left of it, and turns the profile's motion blur off; stopping turns it back to the
// setting it had at initialisation. The captured frame itself is not drawn: the renderers and pieces
// stay as they are. Main thread.
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Packages/PostProcessing/PostProcessingProfile.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Brenvik
{
class BackgroundCapture final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BackgroundCapture, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kCapturedLayer = 1;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    // Set-up errors (no profile, no level root) raise NullReferenceException.
    void StartCapture();
    void StopCapture();
    void OnDisable();

    Ref<QuarnEngine::Camera> captureCamera;
    float thresholdX = 0.0f;
    Ref<QuarnEngine::Material> compositeMaterial;
    Ref<LevelEditor> levelEditor;
    Ref<StateBroadcaster> stateBroadcaster;
    bool active = false;
    Ref<System::Collections::Generic::List<QuarnEngine::Renderer>> capturedRenderers;
    Ref<System::Collections::Generic::List<PaletteSpriteSelector>> capturedBehaviours;
    Ref<PostProcessing::PostProcessingProfile> postProcessingProfile;
    bool savedMotionBlur = false;
    int32_t lastLayer = 0;
    bool capturing = false;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    Ref<PostProcessing::MotionBlurModel> MotionBlur();
};
} // namespace Brenvik
