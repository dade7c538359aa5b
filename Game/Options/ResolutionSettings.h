#pragma once
// Screen resolution options: offers the engine's resolutions with the current one, refresh rates unified unless in
// exclusive full screen, duplicates dropped, only those of at least minWidth x minHeight with a width/height ratio
// in minAspect..maxAspect (0.001 of tolerance), largest first; the current resolution alone when nothing is left.
// Debug builds add two wide test resolutions. At start on standalone builds it switches to the largest listed
// resolution that fits the screen, unless the screen already has a listed size. Main thread.
#include "Game/Options/OptionDropdown.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using ResolutionList = System::Collections::Generic::List<QuarnEngine::Resolution>;

class ResolutionSettings final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ResolutionSettings, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kAspectTolerance = 0.001f;
    SCRIPT_HIDDEN static constexpr const char* kLogPrefix = "Resolution: switching to ";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<ResolutionList> GetResolutions();
    void ApplyBestResolution();
    // The offered list from these engine facts.
    Ref<ResolutionList> BuildResolutions(Ref<System::Array<QuarnEngine::Resolution>> engineList,
                                         QuarnEngine::Resolution current, QuarnEngine::FullScreenMode mode,
                                         bool debugBuild);
    // "W x H @ RHz", as the engine's record shows itself.
    static Ref<System::String> ResolutionText(QuarnEngine::Resolution resolution);
    static bool Same(const QuarnEngine::Resolution& a, const QuarnEngine::Resolution& b);

    int32_t minWidth = 1024;
    int32_t minHeight = 768;
    float minAspect = 1.3333334f;
    float maxAspect = 2.389f;
    bool applyOnStart = true;
    Ref<ResolutionList> resolutions;
    bool addWideTestResolutions = true;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    void EnsureResolutions();
};
} // namespace Brenvik
