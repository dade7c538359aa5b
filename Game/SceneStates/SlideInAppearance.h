#pragma once
// SlideInAppearance: a scene object that appears once a level is selected. At initialisation it hides its
// renderers and moves its target to an offset start; once the scene's LevelSelection holds a selection and
// slideDelay seconds passed, it shows the renderers when the selected level entry's sequence number lies in
// [visibleFrom, visibleTo] and slides the target home along a curve. It runs once per initialisation.
// Main thread.
#include "Game/LevelCatalog/LevelSelection.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
class SlideInAppearance final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlideInAppearance, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();

    void CaptureHome();
    void PlaceAtStart();
    // The target between the start (0) and home (1); p is clamped to [0, 1].
    void SetProgress(float progress);
    void SetRenderersVisible(bool visible);
    // Whether the selected level entry's sequence number lies in [visibleFrom, visibleTo]; no selection, or
    // one that is no level entry, is out of range.
    bool IsInRange();
    Ref<System::Collections::IEnumerator> SlideRoutine();

    float slideDelay = 0.0f;         // seconds after a selection exists
    float slideSpeed = 0.0f;         // curve time per second
    float verticalDistance = 0.0f;   // offset when the direction is straight up or down
    float horizontalDistance = 0.0f; // offset for every other direction
    Ref<QuarnEngine::AnimationCurve> verticalCurve;
    Ref<QuarnEngine::AnimationCurve> horizontalCurve;
    QuarnEngine::Vector3 slideDirection{}; // in the parent's frame
    QuarnEngine::Vector3 worldDirection{};
    Ref<QuarnEngine::Transform> slideTarget;
    QuarnEngine::Vector3 homePosition{};
    QuarnEngine::Vector3 startPosition{};
    QuarnEngine::Vector3 worldUp{};
    int32_t visibleFrom = 0;
    int32_t visibleTo = 0;
    Ref<System::Array<QuarnEngine::Renderer>> renderers; // collected on first use and kept
    Ref<LevelSelection> levelSelection;
};
} // namespace Brenvik
