/*
 * Turns changes of one watched UI layer, and the end of a run, into calls on the scene state
 * director. A layer change either resets the director with a number worked out from the level
 * catalog or selects a request, applied at once, after a delay or behind a screen flash. A
 * finished run has its own routine, which flashes the screen and then also resets or applies a
 * request. The two paths meet in finishRoutine: while it is set, layer changes start no reset, but
 * a matching request finishes it and takes over.
 */
#include "Game/SceneStates/SceneStateReactions.h"

#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Game/LevelCatalog/SideEntry.h"
#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/ScreenFlash.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <string>

namespace Brenvik
{
namespace SceneStateReactionsCpp
{
constexpr int32_t kScopeAll = 0;
constexpr int32_t kScopeSectionOne = 2;
constexpr int32_t kSectionOne = 1;
constexpr int32_t kSolvedStatus = 1;

// A null text matches no name, not even an empty one.
bool Is(const Ref<System::String>& text, const char* name)
{
    return text && text->ToUtf8() == name;
}

// Unlike in Is, null and empty count as equal here.
bool Same(const Ref<System::String>& a, const Ref<System::String>& b)
{
    return (a ? a->ToUtf8() : std::string()) == (b ? b->ToUtf8() : std::string());
}

std::string Text(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

Ref<CatalogEntry> FirstOpen(int32_t scope)
{
    return Ostrevan::Singleton<LevelCatalog>::get_Instance()->FirstOpenEntry(scope, Ref<System::Type>());
}

bool InSectionOne()
{
    Ref<LevelGroup> group = Ostrevan::Singleton<LevelCatalog>::get_Instance()->get_CurrentGroup();
    // With no current group the answer is false, so the section-one branches are skipped.
    return group && group->section == kSectionOne;
}

Ref<SceneStateDirector> TheDirector()
{
    return Ostrevan::Singleton<SceneStateDirector>::get_Instance();
}

Ref<System::Object> Wait(float seconds)
{
    return Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(seconds));
}
} // namespace SceneStateReactionsCpp

Ref<System::Object> SceneStateReactions::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SceneStateReactions::InitializeSteps()
{
    Ref<LevelCatalog> catalog;
    // The catalog is awaited although its reference is not kept: the helpers above use its
    // singleton without a null check, so it should be there before the first handler runs.
    co_yield Ostrevan::RoutineSet::Of4(ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<UiStateModel>(this, layerStates),
                                       ResolveComponent<RunFinishDetector>(this, finishDetector),
                                       ResolveComponent<LevelCatalog>(this, catalog, {}, {.record = false}));
    // Kept in a field because OnDestroy needs the same handler to unsubscribe.
    layerHandler = UiStateChangedHandler::Bind<&SceneStateReactions::OnLayerStateChanged>(this);
    layerStates->add_ValueChanged(layerHandler);
    finishDetector->add_RunFinished(System::Action<>::Bind<&SceneStateReactions::OnRunFinished>(this));
    // The run may have finished before the subscription, and that event would be missed, so the
    // result is checked once by hand.
    OnRunFinished();
}

void SceneStateReactions::Log(const std::string& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8("Scene state reactions: " + text)));
}

int32_t SceneStateReactions::Position(Ref<CatalogEntry> entry)
{
    // A solved side entry counts as one position further. Example: number 89 gives 89 while
    // unsolved and 90 once solved, which lifts Rating from 3 to 5.
    if (Ref<SideEntry> side = ScriptRuntime::As<SideEntry>(entry.Get()))
        return side->get_SequenceNumber() + (side->HasStatus(SceneStateReactionsCpp::kSolvedStatus) ? 1 : 0);
    if (Ref<LevelEntry> level = ScriptRuntime::As<LevelEntry>(entry.Get()))
        return level->get_SequenceNumber();
    return 0;
}

// Bands by position: 101 and up give 7, 90 to 100 give 5, 80 to 89 give 3, lower ones 1. The first
// test is strict, so 100 itself still gives 5.
int32_t SceneStateReactions::Rating(int32_t position)
{
    if (position > 100)
        return 7;
    if (position >= 90)
        return 5;
    if (position >= 80)
        return 3;
    return 1;
}

int32_t SceneStateReactions::SourceNumber(Ref<CatalogEntry> entry)
{
    // A missing entry or a missing source reaches the parser as a null string instead of being
    // dereferenced here.
    Ref<System::Object> source = entry ? entry->get_Source() : Ref<System::Object>();
    return Ostrevan::InvariantFormat::ParseInt(source ? source->ToString() : Ref<System::String>());
}

void SceneStateReactions::OnLayerStateChanged(Ref<System::String> layer, Ref<System::String> previous,
                                              Ref<System::String> next)
{
    // A script exception is logged here and does not travel on into the code that raised the
    // layer's change event.
    try
    {
        HandleLayerChange(layer, previous, next);
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        QuarnEngine::Debug::LogException(failure.GetRef(), Ref<QuarnEngine::Object>(this));
    }
}

void SceneStateReactions::HandleLayerChange(Ref<System::String> layer, Ref<System::String> previous,
                                            Ref<System::String> next)
{
    Ref<CatalogEntry> open = SceneStateReactionsCpp::FirstOpen(SceneStateReactionsCpp::kScopeSectionOne);
    const bool sectionOne = SceneStateReactionsCpp::InSectionOne();
    if (logEvents)
        Log(SceneStateReactionsCpp::Text(layer) + ": " + SceneStateReactionsCpp::Text(previous) + " -> " +
            SceneStateReactionsCpp::Text(next) + (sectionOne ? " (section 1)" : ""));
    if (!SceneStateReactionsCpp::Is(layer, kWatchedLayerName))
        return;
    // Updated on each change of the watched layer, before the early returns: a change from
    // kStateNameA to kStateNameB sets it, a different one clears it. RunFinishedRoutine reads it
    // later.
    enteredFromA = SceneStateReactionsCpp::Is(previous, kStateNameA) && SceneStateReactionsCpp::Is(next, kStateNameB);
    // In section one this state resets the scene by rating: an open entry at position 95 calls
    // ResetAll(5).
    if (SceneStateReactionsCpp::Is(next, kStateNameC) && sectionOne)
    {
        // While the run-finished routine is pending it decides what the scene does, so the reset
        // is left out; the return still keeps a request from being looked up.
        if (!finishRoutine)
            SceneStateReactionsCpp::TheDirector()->ResetAll(Rating(Position(open)));
        return;
    }
    if (SceneStateReactionsCpp::Is(next, kStateNameB) && sectionOne)
    {
        // Here the entry's source number is passed on directly, without the rating bands.
        if (!finishRoutine)
            SceneStateReactionsCpp::TheDirector()->ResetAll(SourceNumber(open));
        return;
    }
    Ref<SceneStateRequest> found;
    // Without a match the method leaves before the running routines are touched, so they go on.
    if (!FindRequest(previous, next, ScriptRuntime::Out(found)))
        return;
    currentRequest = found;
    // Both older routines are stopped, or one still in its delay would later apply its own request
    // over this one.
    if (finishRoutine)
        finishRoutine->Finish();
    if (requestRoutine)
        requestRoutine->Finish();
    finishRoutine = Ref<Ostrevan::RoutineHandle>();
    requestRoutine = Ref<Ostrevan::RoutineHandle>();
    if (logEvents)
        Log("request " + SceneStateReactionsCpp::Text(currentRequest->requestName));
    // The pair of states sets the delay: C to A waits 0.1 s, B to A flashes and waits 0.4 s, other
    // changes wait 0.2 s, and a change to B is applied at once.
    if (SceneStateReactionsCpp::Is(previous, kStateNameC) && SceneStateReactionsCpp::Is(next, kStateNameA))
        StartRoutine(DelayedApply(currentRequest, 0.1f), ScriptRuntime::Out(requestRoutine));
    else if (SceneStateReactionsCpp::Is(previous, kStateNameB) && SceneStateReactionsCpp::Is(next, kStateNameA))
        StartRoutine(FlashThenApply(currentRequest, 0.5f, 0.4f), ScriptRuntime::Out(requestRoutine));
    else if (!SceneStateReactionsCpp::Is(next, kStateNameB))
        StartRoutine(DelayedApply(currentRequest, 0.2f), ScriptRuntime::Out(requestRoutine));
    else
        SceneStateReactionsCpp::TheDirector()->ApplyRequest(currentRequest);
}

bool SceneStateReactions::FindRequest(Ref<System::String> previous, Ref<System::String> next,
                                      ScriptRuntime::Out<Ref<SceneStateRequest>> request)
{
    Ref<CatalogEntry> open = SceneStateReactionsCpp::FirstOpen(SceneStateReactionsCpp::kScopeAll);
    // The value's meaning must fit SelectRequest: for kStateNameB it is compared with a request's
    // state, otherwise with its minPosition.
    const int32_t catalogValue = SceneStateReactionsCpp::Is(next, kStateNameB) ? SourceNumber(open) : Position(open);
    Ref<SceneStateRequest> chosen = SelectRequest(requests, previous, next, catalogValue);
    // Written also when nothing matched, so the caller's reference is null whenever the result is
    // false.
    request = chosen;
    return static_cast<bool>(chosen);
}

Ref<SceneStateRequest> SceneStateReactions::SelectRequest(Ref<System::Array<SceneStateRequest>> candidates,
                                                          Ref<System::String> previous, Ref<System::String> next,
                                                          int32_t catalogValue)
{
    using SceneStateReactionsCpp::Is;
    using SceneStateReactionsCpp::Same;
    if (!candidates)
        return Ref<SceneStateRequest>();
    // The target state must be equal, while the origin may be equal or the any-state name. Null
    // array elements are skipped.
    auto matchesChange = [&](const Ref<SceneStateRequest>& candidate)
    {
        return candidate && Same(candidate->toState, next) &&
               (Is(candidate->fromState, kAnyStateName) || Same(candidate->fromState, previous));
    };
    if (Is(next, kStateNameB))
    {
        Ref<SceneStateRequest> first;
        for (const Ref<SceneStateRequest>& candidate : *candidates)
        {
            if (!matchesChange(candidate))
                continue;
            // A request that already carries the catalog's number wins over earlier ones in the
            // array.
            if (candidate->state == catalogValue)
                return candidate;
            if (!first)
                first = candidate;
        }
        // Otherwise the first match is reused and its state overwritten. With states 3 and 5 and a
        // value of 7, the request holding 3 becomes 7; the change stays in the request, so the
        // next search for 7 finds it directly.
        if (first)
            first->state = catalogValue;
        return first;
    }
    // A first pass finds out whether a request naming the exact origin qualifies; if so, any-state
    // requests are out, even with a higher minPosition. At value 60, an exact one from 10 beats an
    // any-state one from 50; at value 5 the exact one does not qualify, so an any-state one from 0
    // is taken.
    bool exactFound = false;
    for (const Ref<SceneStateRequest>& candidate : *candidates)
        if (matchesChange(candidate) && candidate->minPosition <= catalogValue && Same(candidate->fromState, previous))
            exactFound = true;
    // The highest minPosition wins, the first of equal ones (a stable sort's first).
    Ref<SceneStateRequest> best;
    for (const Ref<SceneStateRequest>& candidate : *candidates)
    {
        if (!matchesChange(candidate) || candidate->minPosition > catalogValue)
            continue;
        if (exactFound && !Same(candidate->fromState, previous))
            continue;
        if (!best || candidate->minPosition > best->minPosition)
            best = candidate;
    }
    return best;
}

void SceneStateReactions::OnRunFinished()
{
    // Called by the event and once directly from InitializeSteps, so it checks the result itself.
    if (!finishDetector || finishDetector->get_result() != RunResults::kFinished)
        return;
    if (logEvents)
        Log("run finished");
    StartRoutine(RunFinishedRoutine(), ScriptRuntime::Out(finishRoutine));
}

Ref<System::Collections::IEnumerable> SceneStateReactions::RunFinishedRoutine()
{
    Ref<CatalogEntry> open = SceneStateReactionsCpp::FirstOpen(SceneStateReactionsCpp::kScopeSectionOne);
    Ref<SideEntry> side = ScriptRuntime::As<SideEntry>(open.Get());
    // Taken before the wait below, so a solved status set during that half second does not change
    // the branch.
    const bool firstSolve =
        SceneStateReactionsCpp::InSectionOne() && side && !side->HasStatus(SceneStateReactionsCpp::kSolvedStatus);
    if (firstSolve)
        ScreenFlash::FadeThrough(0.5f, 0.5f, 0.0f);
    else
    {
        Ref<CatalogEntry> first = SceneStateReactionsCpp::FirstOpen(SceneStateReactionsCpp::kScopeAll);
        Ref<LevelEntry> level = ScriptRuntime::As<LevelEntry>(first.Get());
        Ref<SideEntry> firstSide = ScriptRuntime::As<SideEntry>(first.Get());
        // An entry of neither kind counts as 0 and so gets the same flash as entries numbered
        // below 2.
        const int32_t sequence = level ? level->get_SequenceNumber() : firstSide ? firstSide->get_SequenceNumber() : 0;
        if (sequence < 2)
            ScreenFlash::FadeThrough(3.0f, 4.0f, 0.0f);
        else
            ScreenFlash::FadeThrough(1.0f, 0.5f, 0.0f);
    }
    // The flash gets a head start of half a second before the director changes the scene.
    co_yield SceneStateReactionsCpp::Wait(0.5f);
    if (firstSolve && enteredFromA)
    {
        // ResetAll moves the camera to its recorded position, so the present one is recorded
        // first; otherwise the camera would jump to where it was last recorded.
        if (Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main())
            SceneStateReactionsCpp::TheDirector()->SetCamera(camera, camera->get_transform()->get_position());
        if (logEvents)
            Log("first solve");
        SceneStateReactionsCpp::TheDirector()->ResetAll(SourceNumber(open));
        // Cleared on both ways out, because HandleLayerChange starts no section-one reset while
        // this handle is set.
        finishRoutine = Ref<Ostrevan::RoutineHandle>();
        co_return;
    }
    Ref<SceneStateRequest> found;
    // The search is made as for a change to kStateNameA, so the request is picked by position and
    // not by source number.
    if (FindRequest(System::String::FromUtf8(""), System::String::FromUtf8(kStateNameA), ScriptRuntime::Out(found)))
    {
        if (logEvents)
            Log("request " + SceneStateReactionsCpp::Text(found->requestName));
        SceneStateReactionsCpp::TheDirector()->ApplyRequest(found);
    }
    finishRoutine = Ref<Ostrevan::RoutineHandle>();
}

// The request is passed in, so a later change of currentRequest does not alter what this routine
// applies.
Ref<System::Collections::IEnumerable> SceneStateReactions::DelayedApply(Ref<SceneStateRequest> request, float delay)
{
    co_yield SceneStateReactionsCpp::Wait(delay);
    SceneStateReactionsCpp::TheDirector()->ApplyRequest(request);
}

Ref<System::Collections::IEnumerable> SceneStateReactions::FlashThenApply(Ref<SceneStateRequest> request, float hold,
                                                                          float wait)
{
    // The flash is started but not awaited, so the wait counts from its start.
    ScreenFlash::FadeThrough(hold, 1.0f, 0.2f);
    co_yield SceneStateReactionsCpp::Wait(wait);
    SceneStateReactionsCpp::TheDirector()->ApplyRequest(request);
}

void SceneStateReactions::OnDestroy()
{
    ExtendedBehaviour::OnDestroy();
    // An object destroyed before InitializeSteps got this far has no handler to remove.
    if (layerStates && layerHandler)
        layerStates->remove_ValueChanged(layerHandler);
}
} // namespace Brenvik
