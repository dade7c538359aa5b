#pragma once
// PathDecorator: lines the PolylinePath on its object with sprite prefabs, stretch by stretch of the
// object's PathSegments: each segment kind's DecorationEntry names a catalogue group and settings; a run
// (one segment, or the last and the first across the seam when their kinds match) gets an optional start
// and end piece and between them a row of pieces drawn at random from the group, spaced by the density
// or fitted edge to edge to the piece width. Each piece stands on the path (up along the path normal),
// may be pushed along the normal and varies in scale and position by the settings' jitter, all drawn
// from the engine's shared generator in a fixed order. Activated by the scene start sequencer, it places
// everything once in one initialisation batch under a new container object. Main thread.
#include "Game/Decoration/Catalogue/DecorationEntry.h"
#include "Game/LevelData/PathSegment.h"
#include "Game/LevelData/PathSegments.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelLoading/SequencedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PathDecorator final : public SequencedBehaviour
{
    SCRIPT_CLASS(PathDecorator, SequencedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kContainerName = "Decoration";
    // The spacing argument of PlaceRun that asks for pieces fitted to the piece width.
    static constexpr float kFitToSize = -1.0f;
    // How wide a piece is along the path, given the visual its SpriteVisualLink names (a piece without
    // one raises NullReferenceException) and the settings' scale.
    using PieceWidthMeasure = float (*)(Ref<QuarnEngine::GameObject> visual, float scale);

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    void PlaceAll();
    void PlaceRun(Ref<PrefabList> prefabs, Ref<QuarnEngine::GameObject> container,
                  Ref<System::Collections::Generic::List<PathSegment>> run, bool useEndPieces, bool wholeLoop,
                  float spacing, float scale, float scaleJitter, float positionJitter, float spacingOffset,
                  float normalOffset);
    // The x size of the sprite bounds of the first SpriteRenderer under the visual (inactive ones
    // too) times scale; 1 without a sprite renderer. A renderer without a sprite raises
    // NullReferenceException.
    SCRIPT_HIDDEN static float SpriteWidth(Ref<QuarnEngine::GameObject> visual, float scale);
    // Replaces the measure (null: SpriteWidth again).
    SCRIPT_HIDDEN static void SetPieceWidthMeasure(PieceWidthMeasure measure)
    {
        s_Measure = measure != nullptr ? measure : &SpriteWidth;
    }

    Ref<PolylinePath> path;
    Ref<PathSegments> pathSegments;
    Ref<System::Collections::Generic::List<DecorationEntry>> entries;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN static float PieceWidth(Ref<QuarnEngine::GameObject> piece, float scale);
    // The instance's x and y local scale times scale x (1 + one scale draw).
    SCRIPT_HIDDEN static QuarnEngine::Vector2 DrawScale(Ref<QuarnEngine::GameObject> instance, float scale,
                                                        float scaleJitter);
    // Turns the instance's up axis along the normal at d, gives it the scale (z 0) and places it on the
    // path at d pushed normalOffset along the normal, then under the container (world pose kept).
    SCRIPT_HIDDEN void Stand(Ref<QuarnEngine::GameObject> instance, float d, QuarnEngine::Vector2 scale,
                             float normalOffset, Ref<QuarnEngine::GameObject> container);

    SCRIPT_HIDDEN static inline PieceWidthMeasure s_Measure = &SpriteWidth;
};
} // namespace Brenvik
