/*
 * Runs the level's tutorial as a coroutine over the steps of the block stored under the level's
 * id. Game notifications become named events: StepRoutine puts the names it waits for into
 * pendingEvents and polls, and FireEvent strikes them off, so an event nobody waits for is lost.
 * InitializeSteps has to resolve the collaborators and load the blocks before StartTutorial can
 * find a tutorial. Refused starts, the last step, a failed command and a level result raise Ended,
 * whose handler here sets the state to Finished; StopTutorial ends a run without raising it.
 */
#include "Game/Tutorials/TutorialController.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Camera/CameraInputController.h"
#include "Game/Input/JointMover.h"
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/Saves/SavedStatistics.h"
#include "Game/Settings/AudioVolumeApplier.h"
#include "Game/Settings/GameSettings.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/Definitions/TutorialCondition.h"
#include "Game/Tutorials/Definitions/TutorialDefinitions.h"
#include "Game/Tutorials/LevelResult.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <charconv>
#include <string>
#include <string_view>

namespace Brenvik
{
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace
{
using TextRef = Ref<System::String>;

TextRef TextOf(std::string_view text)
{
    return System::String::FromUtf8(text);
}

// A null text matches no word, not even an empty one, so a row's command or argument can be passed
// unchecked. The comparison is exact: case and blanks count.
bool IsWord(const TextRef& text, std::string_view word)
{
    return text && text->ToUtf8() == word;
}

void LogLine(const std::string& text)
{
    QuarnEngine::Debug::Log(TextOf(text));
}

// Null becomes an empty string, which keeps log lines and comparisons free of checks. Code that
// must tell null from empty has to test the Ref itself.
std::string Utf8Of(const TextRef& text)
{
    return text ? text->ToUtf8() : std::string();
}

// The command word: the command up to its first ':', trimmed.
std::string CommandWord(const TextRef& command)
{
    // Without a ':' find returns npos and substr keeps the whole text. " ShowPopup1 : x" gives "
    // ShowPopup1 " here and "ShowPopup1" after the trimming below.
    std::string word = Utf8Of(command).substr(0, Utf8Of(command).find(':'));
    const size_t first = word.find_first_not_of(" \t");
    // An empty or blank word has to leave here, since substr starting at npos would throw
    // std::out_of_range.
    if (first == std::string::npos)
        return {};
    return word.substr(first, word.find_last_not_of(" \t") - first + 1);
}

// Switches the direct children one by one and leaves the active state of the holder itself as it
// was.
void SetChildrenActive(const Ref<QuarnEngine::GameObject>& holder, bool active)
{
    Ref<QuarnEngine::Transform> transform = holder->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        transform->GetChild(i)->get_gameObject()->SetActive(active);
}
} // namespace

// The containers exist from construction on, so HasTutorial finds nothing and FireEvent does
// nothing when they are called before InitializeSteps has got through its yield.
void TutorialController::Ctor()
{
    StateListenerBehaviour::Ctor();
    debugEventName = System::String::Empty();
    jumpLabel = System::String::Empty();
    requiredNames = ScriptRuntime::New<List<System::String>>();
    shownObjects = ScriptRuntime::New<Dictionary<System::String, QuarnEngine::GameObject>>();
    highlightedIds = ScriptRuntime::New<List<System::String>>();
    pendingEvents = ScriptRuntime::New<List<System::String>>();
    blocks = ScriptRuntime::New<Dictionary<System::String, TutorialBlock>>();
}

Ref<System::Object> TutorialController::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> TutorialController::InitializeSteps()
{
    // Components resolved with these options may be absent from a scene without an error in the
    // log. The subscriptions below test them for null for that reason.
    const ResolveOptions optional{.logError = false};
    Ref<Ostrevan::RoutineSet> resolution = Ostrevan::RoutineSet::Rent();
    resolution->Add(Ref<System::Object>(WaitForStateBroadcaster()));
    resolution->Add(ResolveComponent<UiStateModel>(this, uiStates));
    resolution->Add(ResolveComponent<GameTables>(this, tables));
    resolution->Add(ResolveComponent<SelectionController>(this, operationTracker, TextRef(), optional));
    resolution->Add(ResolveComponent<BridgeController>(this, construction, TextRef(), optional));
    resolution->Add(ResolveComponent<JointMover>(this, jointMover, TextRef(), optional));
    resolution->Add(ResolveComponent<LinkModeToggle>(this, linkToggler, TextRef(), optional));
    resolution->Add(ResolveComponent<NamedFlagStore>(this, completionStore));
    resolution->Add(ResolveComponent<CameraInputController>(this, cameraControl, TextRef(), optional));
    resolution->Add(ResolveComponent<TutorialPermissions>(this, permissions));
    resolution->Add(ResolveComponent<SceneStartSequencer>(this, startSequencer));
    resolution->Add(ResolveComponent<LevelSource>(this, levelSource));
    resolution->Add(ResolveComponent<AudioVolumeApplier>(this, optionsPage));
    resolution->Add(ResolveComponent<GameSettings>(this, gameOptions));
    // The resolutions run together as one set, and the routine goes on after it. Nothing above
    // this yield may use the references being resolved.
    co_yield Ref<System::Object>(resolution);

    // Loading starts from empty containers, so neither blocks nor awaited names from before this
    // point are carried over.
    pendingEvents = ScriptRuntime::New<List<System::String>>();
    blocks = ScriptRuntime::New<Dictionary<System::String, TutorialBlock>>();
    LoadDefinitions();
    uiStates->add_ValueChanged(UiStateChangedHandler::Bind<&TutorialController::OnUiStateChanged>(this));
    if (construction)
        construction->add_BridgeChanged(System::Action<bool>::Bind<&TutorialController::OnBridgeChanged>(this));
    if (operationTracker)
    {
        operationTracker->add_MoveStarted(SelectionController::MoveCallback::Bind<&TutorialController::OnMove>(this));
        operationTracker->add_MoveEnded(SelectionController::MoveCallback::Bind<&TutorialController::OnMoveEnded>(this));
    }
    if (jointMover)
    {
        jointMover->add_JointPlaced(System::Action<>::Bind<&TutorialController::OnNotice4>(this));
        jointMover->add_ModeChanged(System::Action<int32_t>::Bind<&TutorialController::OnJointModeChanged>(this));
    }
    if (linkToggler)
        linkToggler->add_ModeToggled(System::Action<>::Bind<&TutorialController::OnNotice5>(this));
    if (playerStatistics)
    {
        m_StatisticsHandler = System::Action<>::Bind<&TutorialController::OnNotice2>(this);
        playerStatistics->add_Changed(m_StatisticsHandler);
    }
    // The handler is kept in a field because OnDestroy has to remove the same delegate from the
    // static event; the statistics and sequencer handlers are kept for the same purpose.
    m_LevelResultHandler = System::Action<>::Bind<&TutorialController::OnLevelResult>(this);
    LevelResult::add_Reached(m_LevelResultHandler);
    m_StartHandler = System::Action<>::Bind<&TutorialController::OnStartRequested>(this);
    startSequencer->add_Completed(m_StartHandler);
    // Has to be in place before the start below: a refused start raises Ended at once, and
    // OnEndedHandler must see it to close the tutorial state.
    add_Ended(System::Action<>::Bind<&TutorialController::OnEndedHandler>(this));
    state = TutorialState::Idle;
    // If the sequencer finished while the components were still being resolved, its Completed
    // event has already passed and the handler added above would miss it, so the tutorial is
    // started here.
    if (startSequencer->get_State() == SequencerState::Done)
        StartTutorial(false);
}

void TutorialController::OnJointModeChanged(int32_t mode)
{
    if (mode == kMoveJointMode)
        Fire(TutorialEvents::kMode2);
    else if (mode == kDeleteJointMode)
        Fire(TutorialEvents::kMode3);
}

void TutorialController::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    // LevelResult's event is static and outlives this object, so a handler left in it would call
    // into a destroyed controller. The handlers are null if destruction comes before
    // InitializeSteps reached the subscriptions, hence the checks.
    if (m_LevelResultHandler)
        LevelResult::remove_Reached(m_LevelResultHandler);
    if (playerStatistics && m_StatisticsHandler)
        playerStatistics->remove_Changed(m_StatisticsHandler);
    if (startSequencer && m_StartHandler)
        startSequencer->remove_Completed(m_StartHandler);
    // Leaving the scene in the middle of a spoken step would otherwise keep the lowered volume.
    StopVoice();
}

// Translates level states into tutorial events. The two building states share one event, so a step
// waiting for it cannot tell them apart, and states not listed fire nothing.
void TutorialController::OnStateEvent2(LevelState previous, LevelState newState)
{
    StateListenerBehaviour::OnStateEvent2(previous, newState);
    if (newState == LevelState::kSimulation)
        Fire(TutorialEvents::kState1);
    else if (newState == LevelState::kBuilding || newState == LevelState::kAltBuilding)
        Fire(TutorialEvents::kState2);
    else if (newState == LevelState::kSecondary)
        Fire(TutorialEvents::kState3);
}

void TutorialController::LoadDefinitions()
{
    TutorialDefinitions::LoadDefinitions(tables->get_TutorialRows(), blocks, completionStore);
}

// A null id, as CurrentLevelId returns when there is no level source or no current level, counts
// as having no tutorial and does not reach the dictionary.
bool TutorialController::HasTutorial(Ref<System::String> id)
{
    return id && blocks->ContainsKey(id);
}

TextRef TutorialController::CurrentLevelId()
{
    Ref<PlayableEntry> level = levelSource ? levelSource->get_CurrentLevel() : Ref<PlayableEntry>();
    return level ? level->get_Id() : TextRef();
}

void TutorialController::Fire(const char* name)
{
    FireEvent(TextOf(name));
}

bool TutorialController::IsPending(const Ref<System::String>& name)
{
    for (int32_t i = 0; i < pendingEvents->Count(); ++i)
        if (System::String::Equals((*pendingEvents)[i].Get(), name.Get()))
            return true;
    return false;
}

void TutorialController::FireEvent(Ref<System::String> name)
{
    if (logCommands)
        LogLine("Tutorial event " + Utf8Of(name));
    // Strikes off the first match and stops, so a name added twice needs two firings before
    // IsPending turns false. A name that is not in the list is not remembered for later; code that
    // fires must come after the wait has been registered.
    for (int32_t i = 0; i < pendingEvents->Count(); ++i)
        if (System::String::Equals((*pendingEvents)[i].Get(), name.Get()))
        {
            pendingEvents->RemoveAt(i);
            return;
        }
}

void TutorialController::ClearPendingEvents()
{
    pendingEvents->Clear();
}

// The voice goes too: a routine stopped mid-step never reaches its StopVoice, and the lowered volume
// would stay in the saved settings.
void TutorialController::StopTutorial()
{
    StopVoice();
    // A stop leaves state alone and does not raise Ended, so StartTutorial can stop a previous run
    // first without listeners taking the restart for an end.
    if (stepRoutine)
        stepRoutine->Finish();
    stepRoutine = Ref<Ostrevan::RoutineHandle>();
    pendingEvents->Clear();
    highlightActive = false;
    highlightedIds->Clear();
}

void TutorialController::SkipTutorial()
{
    StopTutorial();
    // The stop comes first so that no step routine is left to run another command after this
    // reset.
    ExecuteCommand(TextOf(TutorialCommands::kReset), System::String::Empty());
}

// With force set, the level's switch, the setting and the completion flag are ignored, but a level
// without a block still has nothing to start. On success the handle of the running routine is
// returned; otherwise Ended is raised and the handle is empty, so callers have to check it.
Ref<Ostrevan::RoutineHandle> TutorialController::StartTutorial(bool force)
{
    StopTutorial();
    if (!TutorialEnabled && !force)
    {
        LogLine("Tutorial: this level's tutorial is switched off");
    }
    else
    {
        TextRef id = CurrentLevelId();
        LogLine("Tutorial: level " + Utf8Of(id));
        if (!gameOptions->get_flagB() && !force)
        {
            LogLine("Tutorial: tutorials are off in the settings");
        }
        else if (HasTutorial(id))
        {
            if (!completionStore->GetFlag(id) || force)
            {
                // Set before Started is raised, so a listener that looks at the state already
                // finds Running.
                state = TutorialState::Running;
                LogLine("Tutorial: starting " + Utf8Of(id));
                TutorialStarted = true;
                if (Ref<System::Action<>> handlers = Started)
                    handlers->Invoke();
                // The run walks its own list; the step objects in it are still those of the block.
                steps = ScriptRuntime::New<List<TutorialStep>>();
                Ref<List<TutorialStep>> blockSteps = blocks->get_Item(id)->Steps;
                for (int32_t i = 0; i < blockSteps->Count(); ++i)
                    steps->Add((*blockSteps)[i]);
                stepRoutine = StartRoutine(StepRoutine());
                return stepRoutine;
            }
            LogLine("Tutorial: " + Utf8Of(id) + " is completed");
        }
    }
    // Reached by every refusal: switched off, off in the settings, no block, or already completed.
    // Raising Ended here lets listeners treat "nothing to show" like a tutorial that is over.
    if (Ref<System::Action<>> handlers = Ended)
        handlers->Invoke();
    return {};
}

// StepRoutine does not set this flag itself, so walking through the last step is not what marks
// the tutorial completed; the change of the statistics does it through OnNotice2. The GetFlag
// check keeps later changes from writing and logging again.
void TutorialController::MarkCurrentTutorialDone()
{
    TextRef id = CurrentLevelId();
    if (HasTutorial(id) && !completionStore->GetFlag(id))
    {
        completionStore->SetFlag(id, true);
        LogLine(Utf8Of(id) + " tutorial completed");
    }
}

void TutorialController::OnNotice2()
{
    MarkCurrentTutorialDone();
    Fire(TutorialEvents::kNotices[1]);
}

void TutorialController::OnMove(Ref<JointMove>)
{
    OnNotice1();
}

void TutorialController::OnMoveEnded(Ref<JointMove>)
{
    OnNotice3();
}

void TutorialController::OnUiStateChanged(Ref<System::String> key, Ref<System::String>, Ref<System::String> newValue)
{
    // The new value is part of the event name, so a step waits for one key reaching one value. The
    // old value is ignored, and a null value gives a name that ends with the separator.
    FireEvent(TextOf(std::string(TutorialEvents::kUiStatePrefix) + Utf8Of(key) + TutorialEvents::kUiStateSeparator + Utf8Of(newValue)));
}

void TutorialController::OnBridgeChanged(bool)
{
    Fire(TutorialEvents::kBridgeChanged);
    // An emptied bridge fires two events, the general one first. The construction reference needs
    // no check, as this handler is bound only when it was resolved.
    if (construction->Structure().GetElements(true)->Count() == 0)
        Fire(TutorialEvents::kBridgeEmpty);
}

void TutorialController::OnLevelResult()
{
    // Unsubscribing first makes this a one-time reaction: a result raised again does not end the
    // tutorial twice.
    LevelResult::remove_Reached(m_LevelResultHandler);
    // Ended has already been raised when the state is Finished, so raising it again would repeat
    // the closing command.
    if (state == TutorialState::Finished)
        return;
    if (stepRoutine)
        stepRoutine->Finish();
    LogLine("Tutorial: the level's result ends the tutorial");
    if (Ref<System::Action<>> handlers = Ended)
        handlers->Invoke();
}

// Brings the different ways of ending to the same result. The state set here is what OnLevelResult
// tests later.
void TutorialController::OnEndedHandler()
{
    state = TutorialState::Finished;
    permissions->ApplyCommand(TextOf(TutorialEvents::kClosingCommand));
    highlightActive = false;
    highlightedIds->Clear();
}

// The routine returns right after this call and does not reach the StopVoice at the end of its
// loop, so the voice is stopped here. The step number in the message counts from 0.
void TutorialController::EndWithError(const std::string& message)
{
    QuarnEngine::Debug::LogError(TextOf("Tutorial: step " + std::to_string(stepIndex) + " failed (" + message + "); the tutorial ends"));
    StopVoice();
    if (Ref<System::Action<>> handlers = Ended)
        handlers->Invoke();
}

Ref<System::Collections::IEnumerator> TutorialController::StepRoutine()
{
    const TextRef popupKey = TextOf(TutorialCommands::kPopupKey);
    // No step runs until uiStates reports the popup key with the empty text, so the first command
    // does not meet a popup that is still open.
    while (!uiStates->HasValue(popupKey, System::String::Empty()))
        co_yield nullptr;
    stepIndex = 0;
    // False just for the first pass, so that step 0 runs before the index moves. From then on each
    // pass, including one reached by continue, begins by choosing the next step.
    bool advance = false;
    while (true)
    {
        if (advance)
        {
            const int32_t previous = stepIndex;
            int32_t next = previous + 1;
            // The first step with the label wins, and it may lie before the current one, which
            // makes loops possible. With the label on steps 2 and 5, a jump from step 4 goes to 2;
            // from step 2 it finds itself and goes to 3, so a step does not jump to itself. An
            // unknown label falls back to the following step.
            if (!System::String::IsNullOrEmpty(jumpLabel.Get()))
                for (int32_t i = 0; i < steps->Count(); ++i)
                    if (System::String::Equals((*steps)[i]->Row->Label.Get(), jumpLabel.Get()))
                    {
                        next = i == previous ? i + 1 : i;
                        break;
                    }
            stepIndex = next;
            jumpLabel = System::String::Empty();
            const Ref<TutorialRow> left = (*steps)[previous]->Row;
            // Two rows in a row with the same command text run without a reset between them. If
            // the next row has a WaitEvent the reset is made anyway, because its command is held
            // back until that event and the old one would stay in force meanwhile. Past the last
            // step same is false, so the final command is reset too.
            const bool same = stepIndex < steps->Count() && System::String::IsNullOrEmpty((*steps)[stepIndex]->Row->WaitEvent.Get()) &&
                              System::String::Equals((*steps)[stepIndex]->Row->Command.Get(), left->Command.Get());
            if (!same)
                ExecuteCommand(TextOf(TutorialCommands::kReset), System::String::Empty());
            // Conditions that did not fire are still listed. If a step waited for A or B and A
            // came, a leftover B would make the next wait for B need two firings.
            pendingEvents->Clear();
        }
        advance = true;
        if (stepIndex >= steps->Count())
        {
            LogLine("Tutorial finished in " + Utf8Of(QuarnEngine::SceneManagement::SceneManager::GetActiveScene().get_name()));
            if (Ref<System::Action<>> handlers = Ended)
                handlers->Invoke();
            co_return;
        }
        Ref<TutorialStep> step = (*steps)[stepIndex];
        Ref<TutorialRow> row = step->Row;
        // A missing or empty platform list means the row applies everywhere. A row for other
        // platforms is passed over before its voice, wait and command, and the loop moves to the
        // next step.
        if (row->Platforms && row->Platforms->Count() > 0 &&
            !row->Platforms->Contains(static_cast<int32_t>(
                Ostrevan::PlatformUtility::FromRuntimePlatform(QuarnEngine::Application::get_platform()))))
            continue;
        if (!System::String::IsNullOrEmpty(row->Voice.Get()))
        {
            // The id is recorded even when the audio controller has no entry for it; just the
            // playing depends on the entry.
            CurrentVoiceId = row->Voice;
            if (OstrevanAudio::AudioController::GetEntry(row->Voice))
                PlayVoice(row->Voice);
        }
        // The voice is already playing during this wait, while the command below is held back
        // until the event has fired.
        if (!System::String::IsNullOrEmpty(row->WaitEvent.Get()))
        {
            pendingEvents->Add(row->WaitEvent);
            while (IsPending(row->WaitEvent))
                co_yield nullptr;
        }
        // A non-empty text is what marks the failure after the catch, so an exception with an
        // empty message gets a substitute. Without it the routine would carry on as if the command
        // had worked.
        std::string failure;
        try
        {
            ExecuteCommand(row->Command, row->Argument);
        }
        catch (const ScriptRuntime::ManagedException& raised)
        {
            failure = Utf8Of(raised.Get()->GetMessage());
            if (failure.empty())
                failure = "an error";
        }
        if (!failure.empty())
        {
            EndWithError(failure);
            co_return;
        }
        NotifyChanged();

        const std::string word = CommandWord(row->Command);
        Ref<List<TutorialCondition>> conditions = step->Conditions;
        if (conditions->Count() > 0)
        {
            // Cleared before waiting, so a skip requested during an earlier step does not cut this
            // one short.
            skipWait = false;
            if (conditions->Count() == 1 && IsWord((*conditions)[0]->EventName, TutorialCommands::kTimeout))
            {
                float remaining = (*conditions)[0]->Seconds;
                while (remaining > 0.0f && !skipWait)
                {
                    // At normal or faster speed the timeout follows game time, so 2 seconds at a
                    // time scale of 2 pass in about 1 real second. Below 1 it counts real time;
                    // otherwise a paused game with scale 0 would hold the step forever.
                    remaining -= QuarnEngine::Time::get_timeScale() >= 1.0f ? QuarnEngine::Time::get_deltaTime()
                                                                            : QuarnEngine::Time::get_unscaledDeltaTime();
                    co_yield nullptr;
                }
            }
            else
            {
                jumpLabel = System::String::Empty();
                // All the names are registered before the first check, so whichever event comes
                // first can end the wait.
                for (int32_t i = 0; i < conditions->Count(); ++i)
                    pendingEvents->Add((*conditions)[i]->EventName);
                bool ended = false;
                while (!ended)
                {
                    // List order decides when several events fired between two checks: for
                    // "A:L1,B:L2" with both gone, the jump goes to L1. An empty label leaves
                    // jumpLabel empty, which means the following step.
                    for (int32_t i = 0; i < conditions->Count() && !ended; ++i)
                        if (!IsPending((*conditions)[i]->EventName))
                        {
                            jumpLabel = (*conditions)[i]->Label;
                            ended = true;
                        }
                    if (!ended)
                        co_yield nullptr;
                }
            }
        }
        else
        {
            // Without conditions a step waits only for Continue after popups 1, 3 and 4, or for
            // the named event of a wait command. If waitFor stays null, the routine goes on to the
            // next step without yielding.
            TextRef waitFor;
            if (word == std::string(TutorialCommands::kShowPopupPrefix) + "1" || word == std::string(TutorialCommands::kShowPopupPrefix) + "3" ||
                word == std::string(TutorialCommands::kShowPopupPrefix) + "4")
                waitFor = TextOf(TutorialCommands::kContinue);
            else if (word == TutorialCommands::kWaitForEvent)
                waitFor = row->Argument;
            if (waitFor)
            {
                pendingEvents->Add(waitFor);
                while (IsPending(waitFor))
                    co_yield nullptr;
            }
        }
        StopVoice();
    }
}

// Lowers volume B while the voice speaks, to volume C times the factor. With C at 0.8 and a factor
// of 0.5 the limit is 0.4: B at 1.0 is saved and set to 0.4, B at 0.3 is left alone. If C is 0, B
// stays as it is.
void TutorialController::PlayVoice(Ref<System::String> id)
{
    const float a = optionsPage->get_VolumeC();
    const float b = optionsPage->get_VolumeB();
    const float c = a * voiceVolumeFactor;
    if (a > 0.0f && b > c)
    {
        savedVolume = b;
        optionsPage->set_VolumeB(c);
        volumeLowered = true;
    }
    voice = OstrevanAudio::AudioController::Play(id);
}

void TutorialController::StopVoice()
{
    if (voice)
    {
        voice->Stop();
        voice = Ref<OstrevanAudio::AudioObject>();
    }
    // Tested apart from the voice, because the volume has to be restored even if Play gave no
    // object. Both parts reset their own mark, so repeated calls change nothing more.
    if (volumeLowered)
    {
        volumeLowered = false;
        optionsPage->set_VolumeB(savedVolume);
    }
}

// True when each name in the argument is found in requiredNames; order and repeats do not matter.
// A null or empty argument asks for nothing and gives true.
bool TutorialController::CheckNames(Ref<System::String> argument)
{
    const std::string text = Utf8Of(argument);
    size_t start = 0;
    while (start < text.size())
    {
        // Either a comma or a blank ends a piece, so "A, B" yields "A", an empty piece and "B";
        // the empty one is skipped below.
        const size_t end = text.find_first_of(", ", start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
        {
            bool found = false;
            for (int32_t i = 0; i < requiredNames->Count() && !found; ++i)
                found = Utf8Of((*requiredNames)[i]) == piece;
            if (!found)
                return false;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

Ref<System::Collections::IEnumerator> TutorialController::FireLater(float seconds, Ref<System::String> name)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(seconds));
    FireEvent(name);
}

void TutorialController::ExecuteCommand(Ref<System::String> command, Ref<System::String> argument)
{
    if (logCommands)
        LogLine("Tutorial command " + Utf8Of(command));
    if (IsWord(command, TutorialCommands::kClearHighlight))
    {
        highlightActive = false;
        highlightedIds->Clear();
        NotifyChanged();
    }
    else if (IsWord(command, TutorialCommands::kHighlight))
    {
        // StepRoutine catches this exception and ends the tutorial with its message.
        if (!argument)
            ScriptRuntime::RaiseNew<System::NullReferenceException>("Highlight without a list of ids.");
        highlightActive = true;
        highlightedIds->Clear();
        const std::u16string_view ids = argument->View();
        size_t start = 0;
        // The pieces are kept as written: "a;b" gives two ids, while "a;" gives "a" and an empty
        // id, and blanks are not trimmed.
        while (true)
        {
            const size_t end = ids.find(u';', start);
            highlightedIds->Add(System::String::New(ids.substr(start, end == std::u16string_view::npos ? end : end - start)));
            if (end == std::u16string_view::npos)
                break;
            start = end + 1;
        }
        NotifyChanged();
    }
    else if (IsWord(command, TutorialCommands::kShowChildren) || IsWord(command, TutorialCommands::kHideChildren))
    {
        const bool show = IsWord(command, TutorialCommands::kShowChildren);
        Ref<QuarnEngine::GameObject> holder;
        // Hiding prefers the object remembered by an earlier show with the same argument and
        // searches by name only if there is none. Showing searches afresh and remembers what it
        // found.
        if (!show)
            shownObjects->TryGetValue(argument, ScriptRuntime::Out(holder));
        if (!holder)
            holder = QuarnEngine::GameObject::Find(argument);
        if (!holder)
        {
            LogLine(Utf8Of(argument) + ": no such object to show or hide");
            return;
        }
        if (show)
            shownObjects->set_Item(argument, holder);
        SetChildrenActive(holder, show);
    }
    else if (IsWord(command, TutorialCommands::kFocusCamera))
    {
        const std::string text = Utf8Of(argument);
        int32_t index = 0;
        const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        // The whole text has to be a number that fits: "3" passes, while "3a", " 3", "+3" and an
        // overflowing value raise the exception, which ends the tutorial when it comes from a
        // step.
        if (text.empty() || error != std::errc() || rest != text.data() + text.size())
            ScriptRuntime::RaiseNew<System::FormatException>("Input string was not in a correct format.");
        cameraControl->FocusIndex(index);
    }
    else if (IsWord(command, TutorialCommands::kSetJointMode))
    {
        // An argument that is neither of the two permission names leaves the mode unchanged.
        if (IsWord(argument, std::string(TutorialCommands::kPermissionPrefix) + "12"))
            jointMover->mode = kMoveJointMode;
        else if (IsWord(argument, std::string(TutorialCommands::kPermissionPrefix) + "13"))
            jointMover->mode = kDeleteJointMode;
    }
    else if (IsWord(command, TutorialCommands::kCheckNames))
    {
        // The answer is worked out now but fired after a delay, because StepRoutine registers True
        // and False as awaited only once this command has returned. Fired at once, the event would
        // find no one waiting and the step would hang.
        StartRoutine(FireLater(kCheckNamesDelay, CheckNames(argument) ? TextOf("True") : TextOf("False")));
    }
    else
    {
        // Commands are matched by their full text, so a known word followed by ':' or a blank also
        // ends up here.
        permissions->ApplyCommand(command);
    }
}
} // namespace Brenvik
