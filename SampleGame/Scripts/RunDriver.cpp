/*
 * Plays a build script against a level and ends in one outcome or one failure. Update moves a
 * phase on frame by frame: a scene without a state broadcaster plays the script's leading clicks
 * as menu steps, while the level scene reads or fetches the level, checks its objects, lets the
 * scene settle and plays the remaining steps. A start step hands the run to the stepper, whose
 * stepFinished event then decides when it ends. Finish and Stop are the two ends: they set Done or
 * Failed, ask the application to quit with 0 or 1, and leave the fields RunSummary prints.
 * m_StepFrame counts frames within the current step, and within settling, so it goes back to 0
 * with each change.
 */
#include "SampleGame/Scripts/RunDriver.h"

#include "SampleGame/Scripts/RunDriverDetail.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/BuildingInput/LinkDragInput.h"
#include "Game/Camera/GameCamera.h"
#include "Game/Events/GameEvent.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Simulation/WorldHash.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/Diagnostics/Console/InspectedComponent.h"
#include "SampleGame/Scripts/FetchedLevelEntry.h"
#include "SampleGame/Scripts/RunHost.h"
#include "SampleGame/Scripts/RunReport.h"
#include "SampleGame/Scripts/SampleCatalogue.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/TextRendering/TextGenerator.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/Stopwatch.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

namespace SampleGame
{
using namespace Brenvik;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace RunDriverDetail
{
// The arrival zone's animated child and the trigger that pulses it (the sample's controller).
constexpr const char* kMarkerName = "Marker";
constexpr const char* kArrivedTrigger = "Arrived";
// The outcome line's label: the built-in font at 16 in a 400 x 200 box, wrapped.
constexpr int32_t kOutcomeLabelSize = 16;
constexpr float kOutcomeLabelWidth = 400.0f;
constexpr float kOutcomeLabelHeight = 200.0f;

const char* DescribeResult(ModelFileResult result)
{
    switch (result)
    {
    case ModelFileResult::UnsupportedVersion:
        return "its header names a version this player does not read (unsupported version)";
    case ModelFileResult::BadPayloadLength:
        return "its body is not the length its header gives (bad length: cut short or damaged)";
    case ModelFileResult::ChecksumMismatch:
        return "its body does not match its header's checksum (checksum mismatch: damaged)";
    // UseLevelBytes also asks for a text when the codec answers Ok but gives no document, and that
    // is the case meant here.
    case ModelFileResult::Ok:
        return "it holds no level (malformed)";
    default:
        return "it is not a level file, or its body does not read (malformed)";
    }
}

// An http or https address rather than a file's path.
bool IsWebAddress(const std::string& path)
{
    auto startsWith = [&](const char* scheme) {
        const size_t length = std::char_traits<char>::length(scheme);
        if (path.size() < length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (std::tolower(static_cast<unsigned char>(path[i])) != scheme[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}
} // namespace RunDriverDetail
using namespace RunDriverDetail;

void RunDriver::Update()
{
    // Closed before the phase is played: this clears m_ConsoleStep, so a console step or the
    // script's end that waited for the open console can go on in this same frame. It runs in every
    // phase, so a console whose call failed the run is closed too.
    CloseConsole();
    WatchArrivals();
    switch (m_Phase)
    {
    case RunPhase::Loading:
        if (!FindInScene<StateBroadcaster>())
        {
            // The phase moves on only if the script was read. On failure Stop has already set
            // Failed, which must not be overwritten.
            if (ReadBuildScript())
                m_Phase = RunPhase::Menu;
            break;
        }
        FindScene();
        // FindScene may just have failed the run, so the phase is asked again before a level is
        // loaded into a scene that lacks a part.
        if (m_Phase == RunPhase::Loading && ReadBuildScript())
            LoadLevel();
        break;
    case RunPhase::Menu:
        PlayMenuStep();
        break;
    case RunPhase::Fetching:
        PollFetch();
        break;
    case RunPhase::AwaitingObjects:
        // The loader's event only raises a flag. The objects are counted here, from the driver's
        // own Update, and not inside the loader's callback.
        if (m_HaveObjects)
            CheckObjects();
        break;
    case RunPhase::Settling:
        if (m_StepFrame == 0)
        {
            // The scene counts as started once its start sequence is done.
            Ref<SceneStartSequencer> sequencer = FindInScene<SceneStartSequencer>();
            // Leaving here keeps m_StepFrame at 0, so the sequencer is asked again next frame and
            // the log line below appears once. A scene without a sequencer counts as started.
            if (sequencer && sequencer->get_State() != SequencerState::Done)
                break;
            QuarnEngine::Debug::Log(Text("Run driver: the level scene started, its start sequence done"));
        }
        // With settleFrames at 10, building is entered on the 10th counted frame, the phase turns
        // to Playing on the 20th, and the first step is played in the frame after that.
        ++m_StepFrame;
        if (m_StepFrame == settleFrames)
            m_Broadcaster->EnterBuilding(true);
        // Without a build script the level stays in building, for touches of the shell's own.
        if (m_StepFrame >= 2 * settleFrames && RunHost::get_BuildScriptPath())
        {
            m_Phase = RunPhase::Playing;
            // The steps up to the last leading click belong to the menu, which a driver in the
            // menu scene has played, so this one begins after them.
            m_StepIndex = static_cast<int32_t>(MenuStepCount(m_Script));
            m_StepFrame = 0;
        }
        break;
    case RunPhase::Playing:
        PlayStep();
        break;
    default:
        break;
    }
}

// Folds the marker's scale into m_Pulse once a frame, which the summary prints as "pulse". The
// order x, y, z is part of the value. The trace switch only adds the log line and leaves the hash
// as it is. Without a marker m_Pulse is not touched.
void RunDriver::LateUpdate()
{
    if (!m_Marker)
        return;
    const Vector3 scale = m_Marker->get_localScale();
    MixRunHash(m_Pulse, scale.x);
    MixRunHash(m_Pulse, scale.y);
    MixRunHash(m_Pulse, scale.z);
    if (!RunHost::get_TracePulse())
        return;
    // Nine digits give each float back exactly.
    char line[160];
    std::snprintf(line, sizeof(line), "Run driver: pulse trace: frame %d, arrivals %d, marker scale %.9g %.9g %.9g",
                  static_cast<int>(QuarnEngine::Time::get_frameCount()), static_cast<int>(m_ZoneArrivals),
                  static_cast<double>(scale.x), static_cast<double>(scale.y), static_cast<double>(scale.z));
    QuarnEngine::Debug::Log(Text(line));
}

// Compares the zone's count with the one kept from the frame before. A rise from 1 to 3 sets the
// trigger once, not twice; a fall sets none but still lowers the kept count, so the next rise
// pulses again.
void RunDriver::WatchArrivals()
{
    if (!m_Zone || !m_ZoneAnimator)
        return;
    const int32_t arrivals = m_Zone->get_Count();
    if (arrivals > m_ZoneArrivals)
        m_ZoneAnimator->SetTrigger(Text(kArrivedTrigger));
    m_ZoneArrivals = arrivals;
}

// Takes the first arrival zone that has an animator and stops there, so one zone at most is
// watched for the pulse, while Finish adds up the arrivals of all zones. The zone's present count
// becomes the baseline, so vehicles already counted cause no pulse.
void RunDriver::FindArrivalPulse()
{
    Ref<System::Array<QuarnEngine::Object>> zones = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<ArrivalZone>());
    for (int32_t i = 0; i < zones->Length() && !m_ZoneAnimator; ++i)
    {
        Ref<ArrivalZone> zone = ScriptRuntime::Cast<ArrivalZone>((*zones)[i].Get());
        Ref<QuarnEngine::Animator> animator = zone->GetComponent<QuarnEngine::Animator>();
        if (!animator)
            continue;
        m_Zone = zone;
        m_ZoneAnimator = animator;
        m_ZoneArrivals = zone->get_Count();
        // The marker may be missing: LateUpdate then hashes nothing, while the trigger is still
        // set on the zone's animator.
        m_Marker = zone->get_transform()->Find(Text(kMarkerName));
    }
}

void RunDriver::OnDestroy()
{
    EndTap();
    // The handler is bound to this driver, so it has to come off the stepper before the driver is
    // gone. StartRun makes it; a driver destroyed earlier has none to remove.
    if (m_Stepper && m_StepFinished)
        m_Stepper->stepFinished -= m_StepFinished;
    if (m_ObjectsLoaded)
        LevelObjectLoader::remove_ObjectsLoaded(m_ObjectsLoaded);
}

void RunDriver::OnObjectsLoaded()
{
    m_HaveObjects = true;
}

// Looks up the parts the later phases use without asking again whether they exist. That holds only
// because one missing part fails the run here, with a message that names the whole list and not
// the part that is missing.
void RunDriver::FindScene()
{
    m_Broadcaster = FindInScene<StateBroadcaster>();
    m_LevelSource = FindInScene<LevelSource>();
    m_LevelSelection = FindInScene<LevelSelection>();
    m_Loader = FindInScene<LevelObjectLoader>();
    m_GameCamera = FindInScene<GameCamera>();
    m_Controller = FindInScene<BridgeController>();
    m_Stepper = FindInScene<SimulationStepper>();
    m_World = FindInScene<FarseerWorld>();
    m_DragInput = FindInScene<LinkDragInput>();
    if (!m_Broadcaster || !m_LevelSource || !m_LevelSelection || !m_Loader || !m_GameCamera || !m_Controller || !m_Stepper ||
        !m_World || !m_DragInput)
        Fail(Text("Run driver: the level scene lacks one of its parts (state broadcaster, level source, selection, "
                  "object loader, game camera, bridge controller, stepper, physics world, link drag input)"));
}

bool RunDriver::ReadBuildScript()
{
    Ref<System::String> given = RunHost::get_BuildScriptPath();
    // No script is not an error: m_Script stays as it is, the level is loaded all the same, and
    // settling never turns to Playing.
    if (!given)
        return true;
    const std::string path = TextOf(given);
    // The loader is given the names and parameters of this driver's console methods, taken from
    // the same kind of record that OpenConsole searches when the step is played.
    if (!LoadBuildScript(path.c_str(), m_Script, ConsoleMethods()))
    {
        // Stop and not Fail: the run ends with this text as its failure, but no error is logged
        // from here.
        Stop(Text("the build script " + path + " is not used"));
        return false;
    }
    System::Console::WriteLine(Text("Build script: " + path + ", " + std::to_string(m_Script.size()) + " steps"));
    return true;
}

void RunDriver::LoadLevel()
{
    Ref<System::String> given = RunHost::get_LevelPath();
    // Concat puts no separator between the two parts, so one of them has to bring it.
    m_LevelPath = given ? given
                      : System::String::Concat(QuarnEngine::Application::get_streamingAssetsPath().Get(),
                                               Text(kSampleLevel).Get());
    const std::string path = TextOf(m_LevelPath);
    if (IsWebAddress(path))
    {
        // The scene's behaviours read the level as they start: its entry is in place at once, and the
        // loader's request for its layout waits for the fetch.
        m_Level = ScriptRuntime::New<FetchedLevelEntry>(
            System::IO::Path::GetFileNameWithoutExtension(m_LevelPath), Ref<System::Object>(), Ref<System::Object>(),
            ScriptRuntime::New<System::Collections::Generic::List<CatalogEntry>>(), 1, 1, 0);
        // Selected before the request is sent, while the entry has no layout yet. UseLevelBytes
        // later delivers into this same entry instead of making a new one, so whoever already
        // holds it gets the layout.
        SelectLevel();
        m_Fetch = QuarnEngine::Networking::QuarnWebRequest::Get(m_LevelPath);
        m_Fetch->SendWebRequest();
        m_FetchWait = System::Diagnostics::Stopwatch::StartNew();
        m_Phase = RunPhase::Fetching;
        return;
    }
    Ref<System::Array<uint8_t>> bytes;
    try
    {
        // A managed exception from the read, such as a missing file, becomes the run's failure
        // with the exception's own message. Either source, file or fetch, goes on to
        // UseLevelBytes.
        bytes = System::IO::File::ReadAllBytes(m_LevelPath);
    }
    catch (const ScriptRuntime::ManagedException& failed)
    {
        Fail(Text("Level file " + path + ": it cannot be read (" + TextOf(failed.Get()->GetMessage()) + ")"));
        return;
    }
    UseLevelBytes(bytes);
}

// Called once a frame while fetching. It either returns with nothing changed, fails the run, or
// passes the bytes on, and each way out of the wait disposes the request.
void RunDriver::PollFetch()
{
    const std::string url = TextOf(m_LevelPath);
    if (!m_Fetch->get_isDone())
    {
        // Wall time, whatever the frames: a stepped run's clocks would count its frames back to back.
        if (m_FetchWait->get_ElapsedMilliseconds() < static_cast<int64_t>(kFetchSeconds) * 1000)
            return;
        m_Fetch->Abort();
        Fail(Text("Run driver: could not fetch " + url + ": no answer within " +
                  std::to_string(static_cast<int>(kFetchSeconds)) + " s"));
        m_Fetch->Dispose();
        return;
    }
    // Moved to a local and cleared in the driver, so that no finished request stays behind in
    // m_Fetch whichever way the rest goes.
    Ref<QuarnEngine::Networking::QuarnWebRequest> fetch = m_Fetch;
    m_Fetch = Ref<QuarnEngine::Networking::QuarnWebRequest>();
    if (fetch->get_isNetworkError() || fetch->get_isHttpError())
    {
        Fail(Text("Run driver: could not fetch " + url + ": " + TextOf(fetch->get_error())));
        fetch->Dispose();
        return;
    }
    // The data, the final address and the response code are all read before Dispose. A null array
    // is printed as 0 bytes.
    Ref<System::Array<uint8_t>> bytes = fetch->get_downloadHandler()->get_data();
    const int64_t length = bytes ? bytes->Length() : 0;
    System::Console::WriteLine(Text("Run driver: fetched " + url + " (final address " + TextOf(fetch->get_url()) +
                                    "): HTTP " + std::to_string(fetch->get_responseCode()) + ", " +
                                    std::to_string(length) + " bytes"));
    fetch->Dispose();
    UseLevelBytes(bytes);
}

void RunDriver::NewLevelEntry()
{
    // The entry's id keys its progress record in the save data: the level file's name, which stays
    // when the game's folder moves ("sample" for the sample level, fetched or read).
    m_Level = ScriptRuntime::New<LevelEntry>(
        System::IO::Path::GetFileNameWithoutExtension(m_LevelPath), Ref<System::Object>(), Ref<System::Object>(),
        ScriptRuntime::New<System::Collections::Generic::List<CatalogEntry>>(), 1, 1, 0);
}

// The level source and the selection each hold the current level. They are set together so that
// both name the same entry.
void RunDriver::SelectLevel()
{
    m_LevelSource->set_CurrentLevel(m_Level);
    m_LevelSelection->selected = m_Level;
}

// Where the file and the fetch meet: decodes the bytes, makes sure of an entry, checks the content
// hash, hands over the layout, and then waits for the loader's event. A refusal at any point
// leaves the phase at Failed and the layout not handed over.
void RunDriver::UseLevelBytes(Ref<System::Array<uint8_t>> bytes)
{
    const std::string path = TextOf(m_LevelPath);
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document;
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata;
    const ModelFileResult result = ModelFileCodec::Deserialize(bytes, ScriptRuntime::Out(document), ScriptRuntime::Out(metadata));
    // Ok with no document is refused like a bad result, since the code below reads the document.
    if (result != ModelFileResult::Ok || !document)
    {
        Fail(Text("Level file " + path + ": " + DescribeResult(result)));
        return;
    }
    // A fetched level's entry was selected when the fetch began.
    Ref<FetchedLevelEntry> fetched = ScriptRuntime::As<FetchedLevelEntry>(m_Level.Get());
    if (!fetched)
        NewLevelEntry();
    // Placed between two needs: the check reads the id of m_Level, so the entry must exist, and it
    // must come before the layout is handed over, so that a refused level does not reach the
    // loader.
    if (!IsRecordedByHashTable(document))
        return;
    if (fetched)
        fetched->Deliver(document);
    else
    {
        m_Level->SetLayout(document);
        SelectLevel();
    }
    m_ObjectsLoaded = System::Action<>::Bind<&RunDriver::OnObjectsLoaded>(this);
    LevelObjectLoader::add_ObjectsLoaded(m_ObjectsLoaded);
    m_Phase = RunPhase::AwaitingObjects;
}

// Answers true if the level may be used, or fails the run and answers false. Without a table, or
// with the document's Flag set, nothing is compared.
bool RunDriver::IsRecordedByHashTable(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document)
{
    // The loader checks the levels of the game's list (the driver's entries) whose flag is clear.
    Ref<LevelHashTable> table = m_Loader->hashTable;
    // The two cases that skip the check. The metadata pairs read from the file play no part below
    // either: the hash is computed with a null list in their place.
    if (!table || document->Flag)
        return true;
    // The name the entry's layout will give it: its id.
    Ref<System::String> name = m_Level->get_Id();
    // Judged without the table's own error: the refusal below is the run's one error for it.
    const int32_t result = table->Judge(name, LevelHashTable::ComputeContentHash(
                                                  document, Ref<System::Collections::Generic::List<
                                                                KolvaneProtocolBuffersModel::StringStringPair>>()));
    if (result == LevelHashTable::kMatches)
        return true;
    const std::string quoted = "the level \"" + TextOf(name) + "\"";
    // Two refusals are told apart: a name the table does not know, and, for every other result
    // that is not a match, content that differs from what is recorded.
    Fail(Text("Level file " + TextOf(m_LevelPath) + ": " +
              (result == LevelHashTable::kUnknownLevel ? "the level hash table has no entry for " + quoted
                                                       : "its content is not the one the level hash table records for " + quoted)));
    return false;
}

namespace RunDriverDetail
{
// Counts the nodes of this list and of all lists below it. Two nodes, the first with three
// childless children, give 2 + 3 + 0 = 5.
int32_t CountRecords(const Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::SceneNodeMessage>>& nodes)
{
    int32_t count = nodes->Count();
    for (int32_t i = 0; i < nodes->Count(); ++i)
        count += CountRecords((*nodes)[i]->Children);
    return count;
}
} // namespace RunDriverDetail

// Compares the records in the layout with the keys found under the loader's root. With 12 records
// and 10 keys the run fails and names 2 objects. Without a root the number spawned is 0, so only a
// layout without records passes then. More keys than records are accepted.
void RunDriver::CheckObjects()
{
    m_ObjectsLoaded = Ref<System::Action<>>();
    // Every spawned level object carries its key; a record whose prefab the data lacks has none.
    const int32_t records = CountRecords(m_Level->get_Layout()->Nodes);
    Ref<QuarnEngine::Transform> root = m_Loader->root ? m_Loader->root->get_transform() : Ref<QuarnEngine::Transform>();
    const int32_t spawned = root ? root->get_gameObject()->GetComponentsInChildren<LevelObjectKey>(true)->Length() : 0;
    if (spawned < records)
    {
        Fail(Text("Level file " + TextOf(m_LevelPath) + ": " + std::to_string(records - spawned) +
                  " of its objects name a prefab the data lacks"));
        return;
    }
    // Looked up only now, when the level's objects are there to be found.
    FindArrivalPulse();
    m_Phase = RunPhase::Settling;
    m_StepFrame = 0;
}

void RunDriver::PlayStep()
{
    // Each pass plays the current step's frame; a step that takes no frame (a wait that is over) hands
    // the frame to the next one.
    while (m_Phase == RunPhase::Playing)
    {
        // A console call goes on beside the steps after it, but the script's end and the next console
        // step wait for it.
        const bool atEnd = static_cast<size_t>(m_StepIndex) >= m_Script.size();
        // m_ConsoleStep is the index of the step whose console is still open, or below 0 for none.
        // At the script's end the first test is what keeps m_Script from being indexed past its
        // last step.
        if (m_ConsoleStep >= 0 && (atEnd || m_Script[static_cast<size_t>(m_StepIndex)].kind == BuildStepKind::Console))
            return;
        if (atEnd)
        {
            Finish();
            return;
        }
        const BuildStep& step = m_Script[static_cast<size_t>(m_StepIndex)];
        if (step.kind == BuildStepKind::Console)
        {
            // When the call succeeds the index moves on below in the same frame, so a wait or drag
            // that follows starts while the console is still shown.
            if (!OpenConsole(m_StepIndex))
                return;
        }
        else if (step.kind == BuildStepKind::Wait)
        {
            // A wait of 3 returns in three frames, with m_StepFrame going 1, 2, 3. In the fourth
            // the test 3 < 3 fails and that frame goes to the next step. A wait of 0 takes no
            // frame.
            if (m_StepFrame < step.count)
            {
                ++m_StepFrame;
                return;
            }
        }
        else if (step.kind == BuildStepKind::Drag)
        {
            // False means either that the drag needs more frames or that it failed. Both return
            // alike, because a failed run has left Playing and Update does not come back here.
            if (!PlayDrag(m_StepIndex))
                return;
        }
        else if (step.kind == BuildStepKind::Click || step.kind == BuildStepKind::Tap)
        {
            if (!Click(m_StepIndex))
                return;
        }
        else
        {
            // The step kind left over is the start. It may take several frames until PressStart
            // answers true. StartRun then changes the phase without moving the index, so steps
            // written after a start are not played.
            if (PressStart(m_StepIndex))
                StartRun(m_StepIndex);
            return;
        }
        ++m_StepIndex;
        m_StepFrame = 0;
    }
}

// Number of leading steps that belong to the menu: everything up to and including the last click
// that comes before a step of another kind than click, wait or tap. For tap, click, wait, drag it
// gives 2: the click at index 1 sets 2, the wait leaves it, the drag ends the search. The wait is
// thus played in the level scene. Without such a click it gives 0.
size_t RunDriver::MenuStepCount(const std::vector<BuildStep>& script)
{
    size_t count = 0;
    for (size_t i = 0; i < script.size(); ++i)
    {
        if (script[i].kind == BuildStepKind::Click)
            count = i + 1;
        else if (script[i].kind != BuildStepKind::Wait && script[i].kind != BuildStepKind::Tap)
            break;
    }
    return count;
}

void RunDriver::PlayMenuStep()
{
    // The menu's objects (the level list among them) exist once its start sequence is done.
    Ref<SceneStartSequencer> sequencer = FindInScene<SceneStartSequencer>();
    if (sequencer && sequencer->get_State() != SequencerState::Done)
        return;
    // Without a script the menu is left alone, and the run goes on by whatever touches arrive.
    if (!RunHost::get_BuildScriptPath())
        return;
    const size_t menuSteps = MenuStepCount(m_Script);
    if (menuSteps == 0)
    {
        Fail(Text("Build script " + TextOf(RunHost::get_BuildScriptPath()) +
                  ": the run starts in the menu, and the script has no click to leave it by"));
        return;
    }
    // One click a frame; the last one asks for the level scene, whose load ends this scene and its driver.
    while (m_Phase == RunPhase::Menu && static_cast<size_t>(m_StepIndex) < menuSteps)
    {
        const BuildStep& step = m_Script[static_cast<size_t>(m_StepIndex)];
        // A wait that is over falls through and gives its frame to the next step, as in PlayStep.
        if (step.kind == BuildStepKind::Wait && m_StepFrame < step.count)
        {
            ++m_StepFrame;
            return;
        }
        const bool isTap = step.kind == BuildStepKind::Click || step.kind == BuildStepKind::Tap;
        if (isTap && !Click(m_StepIndex))
            return;
        // Moved on before the return below, so that the same press is not sent again next frame.
        // After the last click the index equals menuSteps and nothing more is played while the
        // level scene loads.
        ++m_StepIndex;
        m_StepFrame = 0;
        if (isTap)
            return;
    }
}

// Plays one frame of a drag and answers true once its link is placed. With m_DragMoves at 4, frame
// 0 touches down, frames 1 to 4 move with t at 0.25, 0.5, 0.75 and 1, and frame 5 lifts the
// finger. The result is judged kReleaseFrames frames after the lift.
bool RunDriver::PlayDrag(int32_t step)
{
    if (m_StepFrame == 0)
    {
        // If an end cannot be found m_StepFrame stays at 0, but the run has failed by then, so the
        // drag is not begun again.
        if (BeginDrag(step))
            ++m_StepFrame;
        return false;
    }
    if (m_StepFrame <= m_DragMoves)
    {
        // m_DragMoves is at least 2, so this does not divide by zero, and t reaches 1 on the last
        // move, at the drag's end.
        const float t = static_cast<float>(m_StepFrame) / static_cast<float>(m_DragMoves);
        RunHost::Touch(QuarnEngine::TouchPhase::Moved, Vector2{m_DragFrom.x + (m_DragTo.x - m_DragFrom.x) * t,
                                                               m_DragFrom.y + (m_DragTo.y - m_DragFrom.y) * t});
        ++m_StepFrame;
        return false;
    }
    if (m_StepFrame == m_DragMoves + 1)
    {
        RunHost::Touch(QuarnEngine::TouchPhase::Ended, m_DragTo);
        ++m_StepFrame;
        return false;
    }
    if (m_StepFrame < m_DragMoves + 1 + kReleaseFrames)
    {
        ++m_StepFrame;
        return false;
    }
    // The drag sends only touches, so the input's count of placed links is how its success is
    // known. A count equal to the one taken before the touch began means no link was added.
    if (m_DragInput->placedCount == m_PlacedBefore)
    {
        Fail(Text(TextOf(StepPlace(step)) + "the drag placed no link (the link builder refused it with code " +
                  std::to_string(static_cast<int32_t>(m_DragInput->lastRefusal)) + ")"));
        return false;
    }
    return true;
}

bool RunDriver::BeginDrag(int32_t step)
{
    // Both ends are turned into pixels before the first touch, so a bad end fails the step with no
    // finger left down. The pixels are kept for the whole drag and do not follow a camera that
    // moves.
    if (!ScreenPointOf(step, true, m_DragFrom) || !ScreenPointOf(step, false, m_DragTo))
        return false;
    m_PlacedBefore = m_DragInput->placedCount;
    const float distance = Vector2::Distance(m_DragFrom, m_DragTo);
    // Enough moves that none is longer than dragStep: 250 pixels with a dragStep of 40 give 6.25,
    // rounded up to 7. A very short drag still gets 2.
    m_DragMoves = std::max(2, static_cast<int32_t>(std::ceil(distance / dragStep)));
    RunHost::Touch(QuarnEngine::TouchPhase::Began, m_DragFrom);
    return true;
}

// Turns one end of a drag into a screen point, by way of model and then scene coordinates. A name
// takes precedence over coordinates and must belong to a joint at either end. On false the run has
// failed and pixel is not written.
bool RunDriver::ScreenPointOf(int32_t step, bool isStart, Vector2& pixel)
{
    const BuildStep& drag = m_Script[static_cast<size_t>(step)];
    const BuildStepEnd& end = isStart ? drag.from : drag.to;
    Vector2 model{};
    if (!end.name.empty())
    {
        Ref<System::String> name = Text(end.name);
        Ref<BridgeJoint> joint = FindJoint(name);
        if (!joint)
        {
            Fail(Text(TextOf(StepPlace(step)) + "the level has no joint named \"" + TextOf(name) + "\""));
            return false;
        }
        model = joint->CurrentModelPosition();
    }
    else
    {
        model = Vector2{end.x, end.y};
        // Given by coordinates, a drag has to start on a joint but may end where there is none
        // yet.
        if (isStart && !JointAt(model))
        {
            char where[64];
            std::snprintf(where, sizeof(where), "%g,%g", static_cast<double>(model.x), static_cast<double>(model.y));
            Fail(Text(TextOf(StepPlace(step)) + "the bridge has no joint at " + where + " to drag from"));
            return false;
        }
    }
    pixel = m_GameCamera->WorldToScreen(Brenvik::ModelUnits::ToScenePoint(model));
    return true;
}

Ref<BridgeJoint> RunDriver::FindJoint(Ref<System::String> name)
{
    Ref<QuarnEngine::GameObject> named = QuarnEngine::GameObject::Find(name);
    // Only the one object that Find returns is looked at. If it carries no joint the answer is
    // null, as it is for an unknown name.
    return named ? named->GetComponent<BridgeJoint>() : Ref<BridgeJoint>();
}

Ref<System::String> RunDriver::JointPosition(Ref<System::String> name)
{
    Ref<BridgeJoint> joint = name ? FindJoint(name) : Ref<BridgeJoint>();
    // A null or unknown name is answered with a fixed text and does not fail the run.
    if (!joint)
        return Text(kNoJointText);
    return joint->CurrentModelPosition().ToString(Text("F1"));
}

// Lists this driver's methods with their parameter names, as the console's own inspection of a
// component finds them. If no record can be made the list is empty.
std::vector<BuildScriptConsoleMethod> RunDriver::ConsoleMethods()
{
    using OstrevanDiagnostics::InspectedComponent;
    std::vector<BuildScriptConsoleMethod> methods;
    Ref<InspectedComponent> record = InspectedComponent::Create(Ref<QuarnEngine::Component>(this), get_gameObject());
    for (int32_t i = 0; record && i < record->methods->Count(); ++i)
    {
        Ref<OstrevanDiagnostics::DebugMethodEntry> entry = (*record->methods)[i];
        BuildScriptConsoleMethod method;
        method.name = TextOf(entry->method->get_Name());
        for (int32_t p = 0; p < entry->parameters->Count(); ++p)
            method.parameters.push_back(TextOf((*entry->parameters)[p]->parameterName));
        methods.push_back(std::move(method));
    }
    return methods;
}

bool RunDriver::OpenConsole(int32_t step)
{
    using OstrevanDiagnostics::DebugMethodEntry;
    using OstrevanDiagnostics::InspectedComponent;
    const BuildStep& consoleStep = m_Script[static_cast<size_t>(step)];
    // Takes a console that already exists; a scene without one fails the step.
    Ref<OstrevanDiagnostics::DebugConsole> console = OstrevanDiagnostics::DebugConsole::get_ExistingInstance();
    if (!console)
    {
        Fail(Text(TextOf(StepPlace(step)) + "the scene has no developer console to call " + consoleStep.method +
                  " through"));
        return false;
    }
    // Enabling lists the inspected components; the log block is opened so that the console's one frame
    // shows the call's line.
    console->set_enabled(true);
    console->logVisible = true;
    m_Console = console;
    // Set before the method is looked up, so that CloseConsole also closes the console of a step
    // that fails further down.
    m_ConsoleStep = step;
    m_ConsoleFrame = QuarnEngine::Time::get_frameCount();
    // The console's own record of this driver and of the method, as a click on its button would use them.
    Ref<InspectedComponent> record;
    for (int32_t i = 0; console->components && i < console->components->Count() && !record; ++i)
        if ((*console->components)[i]->component.Get() == static_cast<QuarnEngine::Component*>(this))
            record = (*console->components)[i];
    Ref<DebugMethodEntry> method;
    for (int32_t i = 0; record && i < record->methods->Count() && !method; ++i)
        if (TextOf((*record->methods)[i]->method->get_Name()) == consoleStep.method)
            method = (*record->methods)[i];
    // Also reached when the console has no record of this driver: the method search then does not
    // run at all.
    if (!method)
    {
        Fail(Text(TextOf(StepPlace(step)) + "the developer console lists no method " + consoleStep.method +
                  " of the run driver (is its object under the console's tags?)"));
        return false;
    }
    std::string arguments;
    for (size_t i = 0; i < consoleStep.arguments.size(); ++i)
    {
        (*method->parameters)[static_cast<int32_t>(i)]->text = Text(consoleStep.arguments[i]);
        // The arguments are joined for the log line only: "3" and "4" become "3, 4".
        arguments += (i > 0 ? ", " : "") + consoleStep.arguments[i];
    }
    // What the call raises fails the run.
    Ref<System::String> result;
    std::string raised;
    try
    {
        result = console->CallMethod(record, method);
    }
    catch (const ScriptRuntime::ManagedException& failed)
    {
        raised = TextOf(failed.Get()->GetMessage());
        // An empty text stands for success below, so an exception without a message is given its
        // type's name. Otherwise it would pass unnoticed.
        if (raised.empty())
            raised = TextOf(failed.Get()->GetType()->get_Name());
    }
    if (!raised.empty())
    {
        Fail(Text(TextOf(StepPlace(step)) + "the developer console's call of " + consoleStep.method + " raised: " + raised));
        return false;
    }
    QuarnEngine::Debug::Log(Text("Console: " + TextOf(record->componentType->get_Name()) + "." + consoleStep.method +
                                 "(" + arguments + ") = " + TextOf(result)));
    return true;
}

void RunDriver::CloseConsole()
{
    // The console stays for the GUI pass of the frame it was opened in, whatever the step's end.
    if (m_ConsoleStep < 0 || QuarnEngine::Time::get_frameCount() <= m_ConsoleFrame)
        return;
    m_ConsoleStep = -1;
    if (m_Console)
        m_Console->set_enabled(false);
    m_Console = nullptr;
}

// Finds the first joint less than 0.01 model units from the point, which takes up the rounding of
// coordinates written as text: a joint at 2.004, 0 is found for 2, 0. Empty places in the list are
// passed over, and no match gives null.
Ref<BridgeJoint> RunDriver::JointAt(Vector2 modelPoint)
{
    Ref<BridgeController::Joints> joints = m_Controller->Structure().GetJoints(false);
    for (int32_t i = 0; i < joints->Count(); ++i)
    {
        Ref<BridgeJoint> joint = (*joints)[i];
        if (joint && Vector2::Distance(joint->CurrentModelPosition(), modelPoint) < 0.01f)
            return joint;
    }
    return Ref<BridgeJoint>();
}

// Hands the run to the stepper. From here Update has nothing to play, and the run ends when a
// finished step brings the step count up to m_TargetSteps.
void RunDriver::StartRun(int32_t step)
{
    m_TargetSteps = m_Script[static_cast<size_t>(step)].count;
    m_StepFinished = System::Action<>::Bind<&RunDriver::OnStepFinished>(this);
    m_Stepper->stepFinished += m_StepFinished;
    m_Phase = RunPhase::Running;
    RecordAttempt();
}

// The least progress a run makes that is the game's own: the press of start counts one attempt of the
// level, in the counter of the level's progress record. The record lives in the save image the boot
// scene's store keeps, and the change is not written here: the store writes it with its next save,
// the pause's or the quit's. (A status or score would need the end of a run judged by the level
// session, which the sample does not build.) Without a save game store nothing is recorded.
void RunDriver::RecordAttempt()
{
    if (!SaveGameStore::DoesInstanceExist())
        return;
    Ref<SaveGameStore> saves = SaveGameStore::get_Instance();
    // Only a warning: the run goes on and its outcome does not depend on the attempt being
    // counted.
    if (!saves->get_IsLoaded())
    {
        QuarnEngine::Debug::LogWarning(Text("Run driver: the save data is not loaded yet, the attempt is not recorded"));
        return;
    }
    // The level's entry reaches its record through the progress store, which the menu's catalogue made
    // (made here for a run that started in the level scene).
    SampleCatalogue::UseSaveGameStore();
    m_Level->IncrementCounter();
    QuarnEngine::Debug::Log(Text("Run driver: attempt " + std::to_string(m_Level->GetCounter()) + " of the level \"" +
                                 TextOf(m_Level->id) + "\" recorded in the save data"));
}

void RunDriver::OnStepFinished()
{
    // The phase test ignores steps reported after the run has ended, since the handler stays
    // subscribed until OnDestroy. The count is tested with >= so that a run already past its
    // target still ends.
    if (m_Phase == RunPhase::Running && m_Stepper->get_stepCount() >= m_TargetSteps)
        Finish();
}

// Collects the outcome, prints it and quits with 0. It is reached from OnStepFinished, or from
// PlayStep when the script ends without a start.
void RunDriver::Finish()
{
    // Read while the phase still tells the two cases apart, because it becomes Done below. A
    // script without a start reports 0 steps.
    m_Steps = m_Phase == RunPhase::Running ? m_Stepper->get_stepCount() : 0;
    // The simulation stands still from here: the outcome is the state after the last step.
    m_Stepper->paused = true;
    Ref<System::Array<QuarnEngine::Object>> zones = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<ArrivalZone>());
    m_Arrivals = 0;
    for (int32_t i = 0; i < zones->Length(); ++i)
        m_Arrivals += ScriptRuntime::Cast<ArrivalZone>((*zones)[i].Get())->get_Count();
    m_Broken = 0;
    Ref<BridgeController::Links> links = m_Controller->links;
    for (int32_t i = 0; i < links->Count(); ++i)
        if ((*links)[i]->IsBroken)
            ++m_Broken;
    m_Cost = m_Controller->Structure().ComputeCost();
    // Arrivals and broken links go into the hash, so both must be counted before this line.
    m_Hash = HashRun(m_World->get_World(), m_Arrivals, m_Broken);
    m_Phase = RunPhase::Done;
    // Where the vehicles ended, in the level's order: below 0 is below the road.
    std::string heights;
    int32_t vehicles = 0;
    Ref<QuarnEngine::Transform> root = m_Loader->root ? m_Loader->root->get_transform() : Ref<QuarnEngine::Transform>();
    for (int32_t i = 0; root && i < root->get_childCount(); ++i)
    {
        Ref<Vehicle> vehicle = root->GetChild(i)->GetComponent<Vehicle>();
        Ref<FarseerRigidbody> body = vehicle ? vehicle->GetMainBody() : Ref<FarseerRigidbody>();
        // Only direct children of the root that are vehicles with a main body are listed, and the
        // same ones make up the total in "2 of 3 vehicles arrived".
        if (!body)
            continue;
        char height[32];
        // Each height brings its own leading space: 0.5 and -3.256 are joined as " 0.50 -3.26".
        std::snprintf(height, sizeof(height), " %.2f", static_cast<double>(body->get_position().y));
        heights += height;
        ++vehicles;
    }
    const Ref<System::String> outcome =
        Text("Run outcome: " + std::to_string(m_Arrivals) + " of " + std::to_string(vehicles) +
             " vehicles arrived after " + std::to_string(m_Steps) + " steps; the vehicles' heights (the road at 0):" +
             heights);
    QuarnEngine::Debug::Log(outcome);
    LogOutcomeLabel(outcome);
    ReportRunOutcome(m_Arrivals, m_Broken, m_Cost, m_Hash);
    QuarnEngine::Application::Quit(0);
}

// Lays the outcome line out as text and logs how many characters and lines it took and how large
// it came out. Nothing here changes the outcome.
void RunDriver::LogOutcomeLabel(Ref<System::String> outcome)
{
    Ref<QuarnEngine::Font> font = QuarnEngine::Resources::GetBuiltinResource<QuarnEngine::Font>(Text("Arial.ttf"));
    // Logged as an error, but not through Fail: the run is already Done and still quits with 0.
    if (!font)
    {
        QuarnEngine::Debug::LogError(Text("Run outcome label: the built-in font \"Arial.ttf\" is missing"));
        return;
    }
    QuarnEngine::TextGenerationSettings settings{};
    settings.font = font;
    settings.color = QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    settings.fontSize = kOutcomeLabelSize;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.textAnchor = QuarnEngine::TextAnchor::UpperLeft;
    settings.horizontalOverflow = QuarnEngine::HorizontalWrapMode::Wrap;
    settings.verticalOverflow = QuarnEngine::VerticalWrapMode::Truncate;
    settings.generationExtents = Vector2{kOutcomeLabelWidth, kOutcomeLabelHeight};
    Ref<QuarnEngine::TextGenerator> generator = ScriptRuntime::New<QuarnEngine::TextGenerator>();
    generator->Populate(outcome, settings);
    // The label's size is the box of its glyph quads.
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> verts = generator->get_verts();
    for (int32_t i = 0; i < verts->Count(); ++i)
    {
        const QuarnEngine::Vector3 p = (*verts)[i].position;
        // The first vertex sets all four sides, so the box does not reach back to the origin: x
        // from 10 to 50 gives a width of 40, not 50. Without vertices the size stays 0 x 0.
        left = i == 0 ? p.x : std::min(left, p.x);
        right = i == 0 ? p.x : std::max(right, p.x);
        top = i == 0 ? p.y : std::max(top, p.y);
        bottom = i == 0 ? p.y : std::min(bottom, p.y);
    }
    char line[160];
    std::snprintf(line, sizeof(line), "Run outcome label: %d characters on %d lines, %.0f x %.0f",
                  static_cast<int>(generator->get_characterCount()), static_cast<int>(generator->get_lineCount()),
                  static_cast<double>(right - left), static_cast<double>(top - bottom));
    QuarnEngine::Debug::Log(Text(line));
    generator->Dispose();
}

// Logs the message and stops the run. It returns to its caller, which has to leave its own work at
// once, as the phase is already Failed.
void RunDriver::Fail(Ref<System::String> message)
{
    QuarnEngine::Debug::LogError(message);
    Stop(message);
}

void RunDriver::Stop(Ref<System::String> failure)
{
    // Kept for RunSummary, which puts it after "no outcome". A later failure would replace an
    // earlier one.
    m_Failure = failure;
    m_Phase = RunPhase::Failed;
    QuarnEngine::Application::Quit(1);
}

Ref<System::String> RunDriver::StepPlace(int32_t step)
{
    // Gives the script's path and the step's line in it, as in "run.txt:12: ", to stand before a
    // message. The step must be a valid index into m_Script.
    return Text(TextOf(RunHost::get_BuildScriptPath()) + ":" + std::to_string(m_Script[static_cast<size_t>(step)].line) + ": ");
}

// Says how the run ended or how far it came. Done and Failed are asked first, since they hold
// whether or not there is a script. The remaining answers are for a run that was cut off.
Ref<System::String> RunDriver::RunSummary()
{
    if (m_Phase == RunPhase::Done)
    {
        char line[160];
        // Both hashes are padded to 16 hex digits, so 0xab prints as 00000000000000ab and
        // summaries can be compared as text.
        std::snprintf(line, sizeof(line), "arrivals=%d broken=%d cost=%d steps=%d hash=%016" PRIx64 " pulse=%016" PRIx64,
                      m_Arrivals, m_Broken, m_Cost, m_Steps, m_Hash, m_Pulse);
        return Text(line);
    }
    if (m_Phase == RunPhase::Failed)
        return Text("no outcome: " + TextOf(m_Failure));
    if (!RunHost::get_BuildScriptPath())
        return Text("no outcome: no build script");
    if (m_Phase == RunPhase::Running)
        return Text("no outcome yet: the run stopped after " + std::to_string(m_Stepper->get_stepCount()) + " of " +
                    std::to_string(m_TargetSteps) + " steps");
    // The index counts from 0 and the text from 1: index 3 in a script of 8 reads "step 4 of 8".
    return Text("no outcome yet: the build script stopped at its step " + std::to_string(m_StepIndex + 1) + " of " +
                std::to_string(m_Script.size()));
}
} // namespace SampleGame
