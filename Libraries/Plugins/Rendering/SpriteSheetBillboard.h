#pragma once
// SpriteSheetBillboard: a self-contained flip-book effect (explosions, puffs of smoke). It builds a
// one-quad mesh on its object, turns it to the viewer (the object tagged kViewerTag) each frame, moves
// the material's main texture window across a grid of frames, optionally grows and adds a fading point
// light, and destroys its object once a one-shot play has ended and any sound on the object and the
// light have died away. Set up when it wakes, restarted at every enable so a pooled effect replays.
// Main thread.
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>
#include <utility>

namespace OstrevanPlugins
{
class SpriteSheetBillboard final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SpriteSheetBillboard, QuarnEngine::MonoBehaviour)

public:
    enum class BillboardMode : int32_t
    {
        FaceViewer = 0,
        VerticalAxis = 1,
        HorizontalAxis = 2,
    };

    SCRIPT_HIDDEN static constexpr const char* kViewerTag = "MainCamera";
    SCRIPT_HIDDEN static constexpr const char* kMainTexture = "_MainTex";
    SCRIPT_HIDDEN static constexpr const char* kNoViewerWarning =
        "No object is tagged as the viewer; the effect does not turn";
    SCRIPT_HIDDEN static constexpr float kMaxRoll = 180.0f;

    void Awake();
    void OnEnable();
    void Update();

    // The main texture's window of a frame of the grid: its offset and its scale. The frames run left to
    // right, then top row first.
    SCRIPT_HIDDEN static std::pair<QuarnEngine::Vector2, QuarnEngine::Vector2> FrameWindow(float frame, int32_t columns,
                                                                                           int32_t rows);
    SCRIPT_HIDDEN bool IsFinished() const { return finished; }
    SCRIPT_HIDDEN float Roll() const { return roll; }
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::MeshRenderer> QuadRenderer() const { return quadRenderer; }
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Mesh> QuadMesh() const { return quadMesh; }

    ScriptRuntime::Ref<QuarnEngine::Material> material;
    int32_t frameCount = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t framesPerSecond = 0;
    QuarnEngine::Vector3 startScale{1.0f, 1.0f, 1.0f};
    float scaleGrowth = 0.0f;
    bool randomRoll = false;
    bool playOnce = true;
    int32_t billboardMode = 0;
    bool addLight = false;
    float lightRange = 0.0f;
    QuarnEngine::Color lightColor{0.0f, 0.0f, 0.0f, 0.0f};
    float lightFadeSpeed = 1.0f;

private:
    void BuildQuad();
    // The tagged viewer's transform; null when no object carries the tag.
    ScriptRuntime::Ref<QuarnEngine::Transform> FindViewer();
    void FaceViewer();
    // True once the effect may go: no sound playing, no light left.
    bool HasDiedAway();
    void ShowFrame(float elapsed);

    ScriptRuntime::Ref<QuarnEngine::Mesh> quadMesh;
    ScriptRuntime::Ref<QuarnEngine::MeshRenderer> quadRenderer;
    ScriptRuntime::Ref<QuarnEngine::AudioSource> soundSource;
    ScriptRuntime::Ref<QuarnEngine::Light> light;
    float startTime = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::Transform> viewer;
    bool finished = false;
    float roll = 0.0f;
};
} // namespace OstrevanPlugins
