#pragma once
// SceneStateReactions: chooses the scene state the director shows as the player moves through the app's
// screens and plays a level. A change of the watched UI layer picks a request by the pair of layer
// states and the player's catalogue position and applies it at once, after a short delay or behind a
// screen flash; two target states of section 1 instead reset the scene to a number from the catalogue
// (a rating of the position, or the entry's own number). A run that ends with result 2 flashes the screen
// and moves the scene on. Requests of equal lowest position keep their array order. A catalogue source
// text that is not a decimal number ends the handler with FormatException, logged once. Main thread.
#include "Game/LevelCatalog/CatalogEntry.h"
#include "Game/LevelState/RunFinishDetector.h"
#include "Game/SceneStates/SceneStateRequest.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
class SceneStateReactions final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneStateReactions, Ostrevan::ExtendedBehaviour)

public:
    // The watched layer, its three states and the wildcard of a request's fromState.
    SCRIPT_HIDDEN static constexpr const char* kWatchedLayerName = "MenuScreen";
    SCRIPT_HIDDEN static constexpr const char* kStateNameA = "LevelSelect";
    SCRIPT_HIDDEN static constexpr const char* kStateNameB = "Playing";
    SCRIPT_HIDDEN static constexpr const char* kStateNameC = "Results";
    SCRIPT_HIDDEN static constexpr const char* kAnyStateName = "Any";

    Ref<System::Object> OnInitialize() override;
    void OnLayerStateChanged(Ref<System::String> layer, Ref<System::String> previous, Ref<System::String> next);
    void OnRunFinished();
    bool FindRequest(Ref<System::String> previous, Ref<System::String> next,
                     ScriptRuntime::Out<Ref<SceneStateRequest>> request);
    // FindRequest's choice, given the catalogue's value: the first open entry's source number when next is
    // kStateNameB (the chosen request is rewritten to it), its position otherwise. Null for none.
    static Ref<SceneStateRequest> SelectRequest(Ref<System::Array<SceneStateRequest>> candidates,
                                                Ref<System::String> previous, Ref<System::String> next,
                                                int32_t catalogValue);
    Ref<System::Collections::IEnumerable> RunFinishedRoutine();
    Ref<System::Collections::IEnumerable> DelayedApply(Ref<SceneStateRequest> request, float delay);
    Ref<System::Collections::IEnumerable> FlashThenApply(Ref<SceneStateRequest> request, float hold, float wait);
    void OnDestroy();

    // The entry's sequence number, one more for a side entry with status 1.
    static int32_t Position(Ref<CatalogEntry> entry);
    // 7 above 100, 5 from 90, 3 from 80, else 1.
    static int32_t Rating(int32_t position);
    // The entry's source as text, parsed as a decimal integer (FormatException otherwise).
    static int32_t SourceNumber(Ref<CatalogEntry> entry);

    Ref<System::Array<SceneStateRequest>> requests;
    Ref<UiStateModel> layerStates;
    Ref<SceneStateRequest> currentRequest;
    Ref<Ostrevan::RoutineHandle> finishRoutine;
    Ref<Ostrevan::RoutineHandle> requestRoutine;
    bool logEvents = false;
    Ref<RunFinishDetector> finishDetector;
    bool enteredFromA = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void HandleLayerChange(Ref<System::String> layer, Ref<System::String> previous,
                                         Ref<System::String> next);
    SCRIPT_HIDDEN void Log(const std::string& text);
    SCRIPT_HIDDEN Ref<UiStateChangedHandler> layerHandler;
};
} // namespace Brenvik
