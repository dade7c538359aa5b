// The playable graph, playable and output handles from script code: what script code sets reads back
// equal to the engine's playables and outputs, connections made from script code are the engine's,
// and a handle whose node is gone, a null handle or a handle of another graph is refused with the
// exception (or the quiet refusal) script code is promised.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"
#include "Runtime/Export/Tests/PlayableTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Core/Playables/PlayableGraph.h"
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "ScriptAPI/Core/Playables/PlayableOutputHandle.h"
#include "ScriptAPI/Core/Playables/PlayableRecords.h"
#include "ScriptAPI/Core/Playables/TexturePlayables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace PlayableScriptTests
{
namespace Script = QuarnEngine::Playables;
using ScriptAPIFixtures::Raised;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// A playable whose type fixes its inputs and weights, as some native playable types do.
class FixedPlayable : public Playable
{
public:
    // Every construction carries the restrictions, so a test needs no separate step to lock the
    // playable. The kind is the same one script-made playables report, which leaves the two flags
    // as the difference under test.
    explicit FixedPlayable(PlayableGraph& graph) : Playable(graph, kPlayableKindAny)
    {
        // The first flag makes script `Connect` refuse and the second makes
        // `SetInputWeightFromIndex` refuse. Neither stops the engine-side `SetInputCount` and
        // `Playable::Connect`, which the test uses after construction to give the playable its
        // inputs.
        SetRestrictions(kPlayableCannotChangeInputs | kPlayableCannotSetWeights);
    }
};

using PlayableHandleCasts::AsEngine;
using PlayableHandleCasts::AsScript;

// Each test starts with one empty engine graph, held twice: `m_EngineGraph` for engine calls and
// `m_Graph` for script calls. A test acts through one view and checks through the other, with
// `EngineOf` turning a script handle into the engine object it names.
class PlayableScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the graph is made and torn down after the graph is
        // destroyed, so the graph lives entirely within it.
        ScriptAPIFixture::SetUp();
        m_EngineGraph = CreatePlayableGraph("script test");
        // This copies the handle's bits and makes no second graph. Both members name the same
        // node, so a playable added through one is counted through the other.
        m_Graph = AsScript<Script::PlayableGraph>(m_EngineGraph);
    }
    void TearDown() override
    {
        // The director's clean-up at engine shut-down: every graph a test made, then the pooled
        // handle nodes. Without it the pool still holds them when the process ends, where leak
        // detection reports each one.
        DestroyAllPlayableGraphs();
        // The drain has to follow the graphs' destruction, because destroying playables and
        // outputs is what gives up the script objects they hold. Drained earlier, those releases
        // would still be pending when the base fixture goes down.
        ScriptRuntime::DrainDeferredReleases();
        ScriptAPIFixture::TearDown();
    }

    // The handle is resolved anew on each call and the result is dereferenced unchecked, so this
    // may be used only while the fixture's graph is alive.
    PlayableGraph& Engine() { return *ResolvePlayableGraph(m_EngineGraph); }
    static Playable* EngineOf(Script::PlayableHandle handle)
    {
        // The result is a plain pointer into the graph. Callers that dereference it must pass a
        // live handle and must not keep the pointer past `DestroyFromEngine`.
        return ResolvePlayable(AsEngine<::PlayableHandle>(handle));
    }
    static PlayableOutput* EngineOf(Script::PlayableOutputHandle handle)
    {
        // Same contract as the playable overload; the parameter type picks which of the two
        // resolves the handle.
        return ResolvePlayableOutput(AsEngine<::PlayableOutputHandle>(handle));
    }
    Script::PlayableOutputHandle MakeOutput()
    {
        // Starting from the null handle means a failed creation returns null and not an
        // indeterminate value.
        Script::PlayableOutputHandle output = Script::PlayableOutputHandle::get_Null();
        // `EXPECT_TRUE` is used because googletest's `ASSERT_` macros return without a value and
        // so cannot appear in a function that returns one. A failure is recorded and the caller
        // carries on with whatever handle is here.
        EXPECT_TRUE(m_Graph.CreateScriptOutputInternal(SCRIPT_STR("out"), ScriptRuntime::Out(output)));
        return output;
    }
    // Destroys the playable the way its graph does: marked at once, deleted at the next flush.
    void DestroyFromEngine(Script::PlayableHandle handle)
    {
        // After this call alone the playable is marked but still exists, a state that the
        // exception test sets up on purpose by leaving out the flush.
        Engine().DestroyPlayable(AsEngine<::PlayableHandle>(handle));
        Engine().FlushDestroyedPlayables();
    }

    PlayableGraphHandle m_EngineGraph;
    Script::PlayableGraph m_Graph{};
};

// Script creation is checked for identity, not just success: the objects found through the script
// handles must be the ones the engine graph itself lists.
TEST_F(PlayableScriptTest, CreatesPlayablesAndOutputsTheEngineGraphHoldsWhenAskedFromScript)
{
    EXPECT_TRUE(m_Graph.IsValid());
    const Script::PlayableHandle plain = m_Graph.CreatePlayableHandle();
    // The second argument is the input count, so this playable starts with 3 inputs while the
    // plain one starts with 0. Their kind is the same.
    const Script::PlayableHandle mixer = Script::PlayableHandleRef::Create(m_Graph, 3);
    EXPECT_EQ(m_Graph.GetPlayableCount(), 2);
    EXPECT_EQ(static_cast<int32_t>(Engine().GetPlayableCount()), 2);

    for (Script::PlayableHandle handle : {plain, mixer})
    {
        EXPECT_TRUE(handle.IsValid());
        Playable* engine = EngineOf(handle);
        // An assert, because the following lines dereference the pointer.
        ASSERT_NE(engine, nullptr);
        // Addresses are compared, so this proves it is the same graph object and not one that
        // merely looks equal.
        EXPECT_EQ(&engine->GetGraph(), &Engine());
        EXPECT_EQ(engine->GetKind(), kPlayableKindAny);
        // This closes the round trip: script handle to engine object, the object's own handle, and
        // back to script bits. A difference in node or version would fail it.
        EXPECT_EQ(AsScript<Script::PlayableHandle>(engine->GetHandle()), handle);
    }
    EXPECT_EQ(plain.GetInputCount(), 0);
    EXPECT_EQ(mixer.GetInputCount(), 3);
    EXPECT_EQ(EngineOf(mixer)->GetInputCount(), 3);

    const Script::PlayableOutputHandle output = MakeOutput();
    EXPECT_TRUE(output.IsValid());
    // Output 0 is fetched next, so the test stops here if the graph holds none.
    ASSERT_EQ(Engine().GetOutputCount(), 1u);
    EXPECT_EQ(EngineOf(output), Engine().GetOutput(0));
    EXPECT_EQ(EngineOf(output)->GetKind(), kPlayableOutputScript);
    Script::PlayableOutputHandle unnamed = Script::PlayableOutputHandle::get_Null();
    EXPECT_TRUE(m_Graph.CreateScriptOutputInternal(nullptr, ScriptRuntime::Out(unnamed))) << "a null name is allowed";
    // The second creation must yield a new output and not hand back the first one.
    EXPECT_NE(unnamed, output);
}

// Values are set from script and read from the engine, or the other way round where script has no
// setter in use here. The times and speeds chosen are exact in binary floating point, so plain
// equality is enough.
TEST_F(PlayableScriptTest, ReadsBackTimesSpeedStateAndModesEqualToTheEnginePlayable)
{
    const Script::PlayableHandle handle = m_Graph.CreatePlayableHandle();
    Playable& engine = *EngineOf(handle);

    handle.SetTime(2.5);
    handle.SetDuration(4.0);
    handle.SetSpeed(-0.75);
    handle.SetTimeWrapMode(Script::DirectorWrapMode::Loop);
    EXPECT_EQ(handle.GetTime(), 2.5);
    EXPECT_EQ(engine.GetTime(), 2.5);
    EXPECT_EQ(handle.GetDuration(), 4.0);
    EXPECT_EQ(engine.GetDuration(), 4.0);
    EXPECT_EQ(engine.GetSpeed(), -0.75);
    EXPECT_EQ(handle.GetTimeWrapMode(), Script::DirectorWrapMode::Loop);
    EXPECT_EQ(engine.GetTimeWrapMode(), kDirectorWrapLoop);
    // The cast passes a number through the enum type to show that the setter does no range check:
    // 17 goes in and the engine reports 17.
    handle.SetTimeWrapMode(static_cast<Script::DirectorWrapMode>(17));
    EXPECT_EQ(engine.GetTimeWrapMode(), 17) << "stored unvalidated";

    handle.Pause();
    EXPECT_EQ(handle.GetPlayState(), Script::PlayState::Paused);
    EXPECT_EQ(engine.GetPlayState(), kPlaybackPaused);
    // The playable is still paused here, and a pending delay takes precedence in the reported
    // state. The sequence is Paused, then Delayed once 0.5 is set, then Playing after `Play`,
    // which also puts the delay back to 0.
    engine.SetDelay(0.5);
    EXPECT_EQ(handle.GetPlayState(), Script::PlayState::Delayed);
    handle.Play();
    EXPECT_EQ(handle.GetPlayState(), Script::PlayState::Playing) << "Play clears a pending delay";
    EXPECT_EQ(engine.GetDelay(), 0.0);

    EXPECT_FALSE(handle.IsDone());
    // Done is raised from the engine side, and script then sees it through `IsDone`.
    engine.SetFlag(kPlayableDone, true);
    EXPECT_TRUE(handle.IsDone());

    // Mode 3 is binary 11, so its low bit is set and the flag goes on. `Mix` has that bit clear,
    // so setting it next must turn the flag off again.
    handle.SetTraversalMode(static_cast<Script::PlayableTraversalMode>(3));
    EXPECT_TRUE(engine.HasFlag(kPlayableTraverseMatchingInput)) << "bit 0 of the mode";
    handle.SetTraversalMode(Script::PlayableTraversalMode::Mix);
    EXPECT_FALSE(engine.HasFlag(kPlayableTraverseMatchingInput));

    // With propagation on, setting the time reaches the inputs.
    const Script::PlayableHandle input = m_Graph.CreatePlayableHandle();
    // The playable was created with no inputs, so port 0 has to exist before the connection below
    // can use it.
    handle.SetInputCount(1);
    ASSERT_TRUE(m_Graph.Connect(input, 0, handle, 0));
    handle.SetPropagateSetTime(true);
    EXPECT_TRUE(engine.HasFlag(kPlayablePropagateSetTime));
    handle.SetTime(1.25);
    EXPECT_EQ(input.GetTime(), 1.25);
    handle.SetPropagateSetTime(false);
    // With propagation off, 3.0 stays on the playable itself, and the input must keep the 1.25 it
    // received earlier.
    handle.SetTime(3.0);
    EXPECT_EQ(input.GetTime(), 1.25);
}

// The steps build on one another: each connection or removal leaves the ports in the state the
// next step depends on, so reordering them changes what is tested.
TEST_F(PlayableScriptTest, ConnectsAndDisconnectsInputsAsTheEngineGraphSeesThem)
{
    const Script::PlayableHandle mixer = Script::PlayableHandleRef::Create(m_Graph, 2);
    const Script::PlayableHandle a = m_Graph.CreatePlayableHandle();
    const Script::PlayableHandle b = m_Graph.CreatePlayableHandle();
    Playable& engineMixer = *EngineOf(mixer);

    // The arguments are source, source output port, destination, destination input port. Port 1 is
    // used and port 0 left empty, so that filled and empty inputs can both be read.
    ASSERT_TRUE(m_Graph.Connect(a, 0, mixer, 1));
    EXPECT_EQ(mixer.GetInput(1), a);
    EXPECT_EQ(engineMixer.GetInput(1).m_Source, EngineOf(a));
    // A connection is recorded at both ends. The line above checks the destination's record of its
    // source, and this one the source's record of its destination.
    EXPECT_EQ(EngineOf(a)->GetOutput(0), &engineMixer);
    EXPECT_EQ(mixer.GetInput(0), Script::PlayableHandle::get_Null()) << "an empty input";

    // Port -1 appends an input.
    ASSERT_TRUE(m_Graph.Connect(b, 0, mixer, -1));
    // The mixer had ports 0 and 1, so the appended input is index 2. The empty port 0 is not
    // reused.
    EXPECT_EQ(mixer.GetInputCount(), 3);
    EXPECT_EQ(mixer.GetInput(2), b);

    // The same output twice is refused by the engine (logged), and nothing changes.
    EXPECT_FALSE(m_Graph.Connect(a, 0, mixer, 0));
    EXPECT_EQ(mixer.GetInput(0), Script::PlayableHandle::get_Null());
    // The refused connection logged an error. Clearing it lets the final check count just what the
    // remaining steps log.
    m_Log.Clear();

    // Connecting no source into an input disconnects what fed it: a is free to feed another.
    ASSERT_TRUE(m_Graph.Connect(Script::PlayableHandle::get_Null(), 0, mixer, 1));
    EXPECT_EQ(mixer.GetInput(1), Script::PlayableHandle::get_Null());
    // The source's end must be cleared too. If it still pointed at the mixer, the later connection
    // from the same output would be refused as a second use.
    EXPECT_EQ(EngineOf(a)->GetOutput(0), nullptr);
    // Shrinking the inputs disconnects the dropped ones.
    mixer.SetInputCount(2);
    // Going from 3 inputs to 2 drops index 2, which is where `b` was connected.
    EXPECT_EQ(EngineOf(b)->GetOutput(0), nullptr);
    const Script::PlayableHandle other = Script::PlayableHandleRef::Create(m_Graph, 1);
    // The same source and output port were refused earlier while connected, so success here shows
    // that the disconnection really freed them.
    EXPECT_TRUE(m_Graph.Connect(a, 0, other, 0));
    EXPECT_TRUE(m_Graph.Connect(b, 0, mixer, 0));
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

// A foreign handle is live and valid in its own graph, so no validity check raises for it.
// `Connect` answers false instead, and an empty class name from `RaisedBy` is how the test sees
// that nothing was raised.
TEST_F(PlayableScriptTest, RefusesConnectionsAcrossGraphsWithoutAnException)
{
    const PlayableGraphHandle otherEngineGraph = CreatePlayableGraph("other");
    const Script::PlayableGraph otherGraph = AsScript<Script::PlayableGraph>(otherEngineGraph);
    const Script::PlayableHandle mine = Script::PlayableHandleRef::Create(m_Graph, 1);
    const Script::PlayableHandle theirs = Script::PlayableHandleRef::Create(otherGraph, 1);

    // It starts as true so that a `Connect` that never assigned its result could not pass for a
    // refusal.
    bool connected = true;
    EXPECT_EQ(RaisedBy([&] { connected = m_Graph.Connect(theirs, 0, mine, 0); }).className, "");
    EXPECT_FALSE(connected) << "a source of another graph";
    EXPECT_EQ(RaisedBy([&] { connected = m_Graph.Connect(mine, 0, theirs, 0); }).className, "");
    EXPECT_FALSE(connected) << "a destination of another graph";
    EXPECT_EQ(mine.GetInput(0), Script::PlayableHandle::get_Null());
    // Both ends are read after the two attempts, so a connection made halfway before the refusal
    // would show.
    EXPECT_EQ(theirs.GetInput(0), Script::PlayableHandle::get_Null());

    // A dead source connects as no source at all.
    const Script::PlayableHandle gone = m_Graph.CreatePlayableHandle();
    DestroyFromEngine(gone);
    // This overwrites nothing, as input 0 was already empty, and it still reports success. Only
    // the source is treated so leniently: a null destination raises, as the exception test shows.
    EXPECT_TRUE(m_Graph.Connect(gone, 0, mine, 0));
    EXPECT_EQ(mine.GetInput(0), Script::PlayableHandle::get_Null());
    DestroyPlayableGraph(otherEngineGraph);
}

// With 5 inputs the valid indices are 0 to 4. Index 4 must work, while 5 and -1, the nearest
// values outside on either side, must raise.
TEST_F(PlayableScriptTest, ChecksInputIndicesBeforeWeightsAreReadOrSet)
{
    const Script::PlayableHandle mixer = Script::PlayableHandleRef::Create(m_Graph, 5);
    Playable& engine = *EngineOf(mixer);
    EXPECT_TRUE(mixer.SetInputWeight(4, 0.25f));
    EXPECT_EQ(engine.GetInputWeight(4), 0.25f);
    EXPECT_EQ(mixer.GetInputWeight(4), 0.25f);

    const Raised past = RaisedBy([&] { mixer.GetInputWeight(5); });
    EXPECT_EQ(past.className, "IndexOutOfRangeException");
    // The index and the input count are matched as separate fragments, so the wording around them
    // can change without failing the test.
    EXPECT_NE(past.message.find("5 is out of range"), std::string::npos) << past.message;
    EXPECT_NE(past.message.find("has 5 inputs"), std::string::npos) << past.message;
    EXPECT_EQ(RaisedBy([&] { mixer.SetInputWeight(-1, 1.0f); }).className, "IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { mixer.GetInputWeight(-1); }).className, "IndexOutOfRangeException");
    // The second argument is what lets -1 through. The weight calls above refuse the same index,
    // so they do not ask for that allowance.
    EXPECT_TRUE(mixer.CheckInputBounds(-1, true)) << "-1 stands for any input where that is accepted";
    // The refused calls must leave the weight set at the start untouched.
    EXPECT_EQ(engine.GetInputWeight(4), 0.25f);

    // Reading an input out of range is the native's quiet null handle.
    EXPECT_EQ(RaisedBy([&] { EXPECT_EQ(mixer.GetInput(5), Script::PlayableHandle::get_Null()); }).className, "");
    EXPECT_EQ(mixer.GetInput(-1), Script::PlayableHandle::get_Null());
}

// The restriction belongs to the playable, but whether it is consulted depends on the call:
// weights by index and script connections ask, weights by input handle do not.
TEST_F(PlayableScriptTest, SetsWeightsByInputHandleEvenWhereIndexWeightsAreFixed)
{
    // The playable is built from the engine side, since the script creation calls give playables
    // whose inputs and weights can be changed.
    Playable* fixed = Engine().AddPlayable(QUARN_NEW_ARGS(FixedPlayable, kMemDirector, Engine()));
    fixed->SetInputCount(2);
    const Script::PlayableHandle input = m_Graph.CreatePlayableHandle();
    // Port 1 is connected and port 0 left empty, so a weight written to the wrong port would not
    // show up where the test looks.
    ASSERT_TRUE(Playable::Connect(EngineOf(input), 0, fixed, 1));
    const Script::PlayableHandle handle = AsScript<Script::PlayableHandle>(fixed->GetHandle());

    // The refusal raises nothing. It logs one error and leaves the weight at 0, the value a new
    // connection has here.
    handle.SetInputWeightFromIndex(1, 0.5f);
    EXPECT_EQ(fixed->GetInputWeight(1), 0.0f);
    dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Cannot change weights on playables where canSetWeights is false.");
    // The file and line are part of what is checked, here and for the connection below, so a
    // change to the location these errors report must be matched in the test.
    EXPECT_EQ(entries[0].file, "Runtime/Export/Director/PlayableHandle.bindings");
    EXPECT_EQ(entries[0].line, 237);
    EXPECT_EQ(entries[0].type, LogType::Error);
    // Without this, the second refusal would bring the log to 2 entries and the later size check
    // would fail.
    m_Log.Clear();

    // The port is found by its source: `input` feeds port 1, so that is the weight that changes.
    handle.SetInputWeight(input, 0.5f);
    EXPECT_EQ(fixed->GetInputWeight(1), 0.5f) << "the by-handle form does not ask the type";
    handle.SetInputWeight(m_Graph.CreatePlayableHandle(), 0.9f);
    EXPECT_EQ(fixed->GetInputWeight(1), 0.5f) << "not an input: nothing changes";

    // The source is new and port 0 is empty, so the restriction is the one reason left to refuse
    // this connection.
    EXPECT_FALSE(m_Graph.Connect(m_Graph.CreatePlayableHandle(), 0, handle, 0));
    entries = m_Log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Cannot change inputs on playables where canChangeInputs is false.");
    EXPECT_EQ(entries[0].file, "Runtime/Export/Director/PlayableGraph.bindings");
    EXPECT_EQ(entries[0].line, 207);
    m_Log.Clear();
}

// The handles are prepared in each state first, then a table runs one call per row and compares
// the exception's class and text. Broadly, a null graph or output gives NullReferenceException, a
// null playable ArgumentNullException, and a handle whose object is gone ArgumentException.
TEST_F(PlayableScriptTest, RaisesEachCheckExceptionWhenAHandleIsNullOrDead)
{
    const Script::PlayableHandle live = m_Graph.CreatePlayableHandle();
    const Script::PlayableHandle dead = m_Graph.CreatePlayableHandle();
    const Script::PlayableHandle waiting = m_Graph.CreatePlayableHandle();
    DestroyFromEngine(dead);
    // No flush follows, so this playable is marked for destruction but not deleted. Script must
    // already be refused in that state.
    Engine().DestroyPlayable(AsEngine<::PlayableHandle>(waiting)); // still undeleted
    const Script::PlayableOutputHandle output = MakeOutput();

    // This graph gets a playable and an output of its own, so that handles to both outlive it and
    // can be tried after its destruction.
    const PlayableGraphHandle doomedEngineGraph = CreatePlayableGraph("doomed");
    const Script::PlayableGraph doomedGraph = AsScript<Script::PlayableGraph>(doomedEngineGraph);
    const Script::PlayableHandle doomedPlayable = doomedGraph.CreatePlayableHandle();
    Script::PlayableOutputHandle doomedOutput = Script::PlayableOutputHandle::get_Null();
    ASSERT_TRUE(doomedGraph.CreateScriptOutputInternal(nullptr, ScriptRuntime::Out(doomedOutput)));
    // The script copies keep their node and version. They are not null now, just stale, and so
    // must raise a different error from the null handles below.
    DestroyPlayableGraph(doomedEngineGraph);

    const Script::PlayableGraph nullGraph{};
    const Script::PlayableHandle nullPlayable = Script::PlayableHandle::get_Null();
    const Script::PlayableOutputHandle nullOutput = Script::PlayableOutputHandle::get_Null();
    const char* invalidPlayable = "The Playable is invalid. It has either been Disposed or was never created.";
    const char* invalidGraph = "The PlayableGraph is invalid. It has either been Disposed or was never created.";
    const char* invalidOutput = "The PlayableOutput is invalid. It has either been Disposed or was never created.";

    struct Case
    {
        const char* what;
        // The lambdas capture the handles above by reference, so the cases can be run only inside
        // this test body.
        std::function<void()> call;
        const char* className;
        const char* message; // the parameter name for ArgumentNullException
    };
    const Case cases[] = {
        {"count of the null graph", [&] { nullGraph.GetPlayableCount(); }, "NullReferenceException",
         "The PlayableGraph is null."},
        {"create in the null graph", [&] { nullGraph.CreatePlayableHandle(); }, "NullReferenceException",
         "The PlayableGraph is null."},
        {"count of a destroyed graph", [&] { doomedGraph.GetPlayableCount(); }, "ArgumentException", invalidGraph},
        {"output of a destroyed graph",
         [&]
         {
             // The call needs somewhere to write its out value. The handle is not read afterwards,
             // as the call is expected to raise.
             Script::PlayableOutputHandle made = Script::PlayableOutputHandle::get_Null();
             doomedGraph.CreateScriptOutputInternal(nullptr, ScriptRuntime::Out(made));
         },
         "ArgumentException", invalidGraph},
        {"connect in a destroyed graph", [&] { doomedGraph.Connect(live, 0, live, 0); }, "ArgumentException",
         invalidGraph},
        {"time of a destroyed playable", [&] { dead.GetTime(); }, "ArgumentException", invalidPlayable},
        {"play of a playable waiting for deletion", [&] { waiting.Play(); }, "ArgumentException", invalidPlayable},
        {"playable of a destroyed graph", [&] { doomedPlayable.GetInputCount(); }, "ArgumentException",
         invalidPlayable},
        {"time of the null playable", [&] { nullPlayable.GetTime(); }, "ArgumentNullException",
         "The Playable is null."},
        {"connect into the null playable", [&] { m_Graph.Connect(live, 0, nullPlayable, 0); }, "ArgumentNullException",
         "The Playable is null."},
        {"weight by a dead input", [&] { live.SetInputWeight(dead, 1.0f); }, "ArgumentException", invalidPlayable},
        {"port of the null output", [&] { nullOutput.GetSourceOutputPort(); }, "NullReferenceException",
         "The PlayableOutput is null."},
        {"weight of an output of a destroyed graph", [&] { doomedOutput.SetWeight(1.0f); }, "ArgumentException",
         invalidOutput},
        {"a dead source for an output", [&] { output.SetSourcePlayable(dead); }, "ArgumentException", invalidPlayable},
        {"a negative input count", [&] { live.SetInputCount(-1); }, "ArgumentException",
         "Playable input count cannot be negative."},
    };
    for (const Case& c : cases)
    {
        // This adds the case's name to any failure in the loop, where the line number alone would
        // not tell the rows apart.
        SCOPED_TRACE(c.what);
        const Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, c.className);
        // ArgumentNullException is checked by parameter name because the sentence is passed there:
        // for the null playable, `paramName` itself is "The Playable is null." The other classes
        // carry it as their message.
        EXPECT_EQ(raised.className == "ArgumentNullException" ? raised.paramName : raised.message, c.message);
    }
    EXPECT_EQ(live.GetInputCount(), 0) << "a refused count changes nothing";
    // A raised check must not also log an error, so the whole table has to leave the log empty.
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);

    // Validity is asked without raising.
    EXPECT_TRUE(live.IsValid());
    // Dead, null and orphaned handles all answer false here, although the table above just showed
    // that other calls on them raise.
    EXPECT_FALSE(dead.IsValid());
    EXPECT_FALSE(nullPlayable.IsValid());
    EXPECT_FALSE(doomedPlayable.IsValid());
    EXPECT_FALSE(doomedGraph.IsValid());
    EXPECT_FALSE(nullGraph.IsValid());
    EXPECT_FALSE(doomedOutput.IsValid());
    EXPECT_FALSE(nullOutput.IsValid());
    // `GetScriptInstance` is an exception among the calls on a dead handle: it returns null and
    // does not raise.
    EXPECT_EQ(dead.GetScriptInstance(), nullptr) << "unchecked, and a dead playable has no instance";
}

// Script sets each property and both sides read it back. The source is then removed in two ways,
// by the null handle and by destroying the playable.
TEST_F(PlayableScriptTest, OutputKeepsSourcePortWeightAndBindingsAsScriptSetsThem)
{
    const Script::PlayableOutputHandle output = MakeOutput();
    PlayableOutput& engine = *EngineOf(output);
    const Script::PlayableHandle source = m_Graph.CreatePlayableHandle();

    EXPECT_EQ(output.GetSourcePlayable(), Script::PlayableHandle::get_Null());
    output.SetSourcePlayable(source);
    // Port 2 is kept as given, though nothing here sets up such a port on the source.
    output.SetSourceOutputPort(2);
    output.SetWeight(0.3f);
    EXPECT_EQ(output.GetSourcePlayable(), source);
    EXPECT_EQ(engine.GetValidSource(), EngineOf(source));
    EXPECT_EQ(output.GetSourceOutputPort(), 2);
    EXPECT_EQ(engine.GetSourceOutputPort(), 2);
    // Exact equality holds although 0.3 has no exact binary form, because the same float constant
    // is stored and compared.
    EXPECT_EQ(engine.GetWeight(), 0.3f);

    output.SetSourcePlayable(Script::PlayableHandle::get_Null());
    EXPECT_EQ(output.GetSourcePlayable(), Script::PlayableHandle::get_Null()) << "the null handle clears it";
    output.SetSourcePlayable(source);
    DestroyFromEngine(source);
    // The output was not touched after the playable died. The source reads as null because the
    // playable it names no longer resolves.
    EXPECT_EQ(output.GetSourcePlayable(), Script::PlayableHandle::get_Null()) << "a destroyed source is none";

    GameObject& bound = MakeGameObject("bound");
    Ref<QuarnEngine::GameObject> wrapper = WrapperOf<QuarnEngine::GameObject>(&bound);
    output.SetReferenceObject(wrapper);
    // The reference is kept as the object's instance ID, with 0 for none, whereas the user data
    // below is compared as the script object itself.
    EXPECT_EQ(engine.GetReferenceObject(), bound.GetInstanceID());
    output.SetReferenceObject(nullptr);
    EXPECT_EQ(engine.GetReferenceObject(), 0);

    output.SetUserData(wrapper);
    EXPECT_EQ(engine.GetUserData(), wrapper.Get());
    output.SetUserData(nullptr);
    EXPECT_EQ(engine.GetUserData(), nullptr);
}

// Notifications and receivers are two separate lists on the output. The test only queues and
// registers; nothing is delivered.
TEST_F(PlayableScriptTest, QueuesNotificationsAndAddsEachReceiverOnce)
{
    const Script::PlayableOutputHandle output = MakeOutput();
    PlayableOutput& engine = *EngineOf(output);
    const Script::PlayableHandle origin = m_Graph.CreatePlayableHandle();
    Ref<PlayableTestScripts::Marker> marker = New<PlayableTestScripts::Marker>();
    Ref<System::Object> context = New<PlayableTestScripts::Behaviour>();

    // The flag is cleared first so that finding it set below can be put down to
    // `PushNotification`.
    Engine().ClearFlags(kGraphNotificationsWaiting);
    output.PushNotification(origin, marker, context);
    ASSERT_EQ(engine.GetPendingNotificationCount(), 1u);
    const PendingPlayableNotification& pending = engine.GetPendingNotification(0);
    EXPECT_EQ(AsScript<Script::PlayableHandle>(pending.m_Origin), origin);
    // The cast brings both pointers to the common base type, so the comparison is of object
    // identity and not of interface or derived addresses.
    EXPECT_EQ(pending.m_Notification.Resolve(), static_cast<System::Object*>(marker.Get()));
    EXPECT_EQ(pending.m_Context.Resolve(), context.Get());
    EXPECT_NE(Engine().GetFlags() & kGraphNotificationsWaiting, 0);

    Ref<PlayableTestScripts::MarkerListener> listener = New<PlayableTestScripts::MarkerListener>();
    output.AddNotificationReceiver(listener);
    output.AddNotificationReceiver(listener);
    ASSERT_EQ(engine.GetNotificationReceiverCount(), 1u) << "a receiver listens once";
    EXPECT_EQ(engine.GetNotificationReceiver(0).m_Receiver.Resolve(), static_cast<System::Object*>(listener.Get()));
    // The callback is already in place once the receiver has been added, not left to be looked up
    // at the first notification.
    EXPECT_NE(engine.GetNotificationReceiver(0).m_OnNotify, nullptr);
    // A null receiver is ignored without an exception, and the count stays at 1.
    output.AddNotificationReceiver(nullptr);
    EXPECT_EQ(engine.GetNotificationReceiverCount(), 1u);
}

// The instance must be the same object from both sides, and its class is what the playable reports
// as its type.
TEST_F(PlayableScriptTest, KeepsTheScriptInstanceAndReportsItsTypeAsThePlayableType)
{
    const Script::PlayableHandle handle = m_Graph.CreatePlayableHandle();
    EXPECT_EQ(handle.GetScriptInstance(), nullptr);
    Ref<PlayableTestScripts::Behaviour> behaviour = New<PlayableTestScripts::Behaviour>();
    handle.SetScriptInstance(behaviour);
    EXPECT_EQ(handle.GetScriptInstance().Get(), static_cast<System::Object*>(behaviour.Get()));
    EXPECT_EQ(EngineOf(handle)->GetScriptInstance(), behaviour.Get());
    EXPECT_EQ(handle.GetPlayableType(), ScriptRuntime::TypeOf<PlayableTestScripts::Behaviour>());

    // Null is a valid argument and removes the instance, returning the handle to the state it was
    // created in.
    handle.SetScriptInstance(nullptr);
    EXPECT_EQ(handle.GetScriptInstance(), nullptr);
}

// Two ways of letting go are covered: the instance goes with its playable, and the queued
// notification and context go with their output's graph. Weak handles watch the objects without
// keeping them alive.
TEST_F(PlayableScriptTest, LetsScriptObjectsGoWhenThePlayableOrItsGraphIsDestroyed)
{
    const Script::PlayableHandle handle = m_Graph.CreatePlayableHandle();
    // The output lives in a second graph so that it can be destroyed whole while the fixture's
    // graph remains for the playable.
    const PlayableGraphHandle otherEngineGraph = CreatePlayableGraph("other");
    Script::PlayableOutputHandle output = Script::PlayableOutputHandle::get_Null();
    ASSERT_TRUE(AsScript<Script::PlayableGraph>(otherEngineGraph)
                    .CreateScriptOutputInternal(nullptr, ScriptRuntime::Out(output)));

    ScriptingGCHandle instance, notification, context;
    {
        // The strong references exist only inside this block. When it ends, what the playable and
        // the output hold is all that keeps the objects alive.
        Ref<PlayableTestScripts::Behaviour> behaviour = New<PlayableTestScripts::Behaviour>();
        handle.SetScriptInstance(behaviour);
        instance.AcquireWeak(behaviour.Get());
        Ref<PlayableTestScripts::Marker> marker = New<PlayableTestScripts::Marker>();
        Ref<System::Object> data = New<PlayableTestScripts::Behaviour>();
        output.PushNotification(Script::PlayableHandle::get_Null(), marker, data);
        notification.AcquireWeak(marker.Get());
        context.AcquireWeak(data.Get());
    }
    // The block's own releases may still be pending, so they are carried out before the checks.
    // Otherwise an object could seem to be held by the engine when it was merely not yet released.
    ScriptRuntime::DrainDeferredReleases();
    EXPECT_NE(instance.Resolve(), nullptr) << "the playable holds its instance";
    EXPECT_NE(notification.Resolve(), nullptr) << "a queued notification is held until delivered";

    DestroyFromEngine(handle);
    DestroyPlayableGraph(otherEngineGraph);
    // Destruction gives up the references, and the drain completes the releases. Both must happen
    // before the weak handles can be expected to resolve to null.
    ScriptRuntime::DrainDeferredReleases();
    EXPECT_EQ(instance.Resolve(), nullptr);
    EXPECT_EQ(notification.Resolve(), nullptr);
    EXPECT_EQ(context.Resolve(), nullptr);
    for (ScriptingGCHandle* weak : {&instance, &notification, &context})
        weak->Release();
}

// Equality looks at the bits a handle carries, never at the playable, so it also works for
// destroyed and default handles.
TEST_F(PlayableScriptTest, ComparesHandlesByNodeAndVersionOnly)
{
    const Script::PlayableHandle a = m_Graph.CreatePlayableHandle();
    const Script::PlayableHandle copy = a;
    const Script::PlayableHandle b = m_Graph.CreatePlayableHandle();
    EXPECT_TRUE(Script::PlayableHandle::op_Equality(a, copy));
    EXPECT_TRUE(a.Equals(copy));
    EXPECT_EQ(a.GetHashCode(), copy.GetHashCode());
    EXPECT_FALSE(a.Equals(b));
    // A boxed handle equals another when both its type and its value match. A null object is never
    // equal, and asking does not raise.
    EXPECT_TRUE(a.Equals(ScriptRuntime::Box(copy)));
    EXPECT_FALSE(a.Equals(Ref<System::Object>()));

    // The same bits boxed as another handle type are not equal.
    const Script::PlayableOutputHandle sameBits{a.m_Node, a.m_Version};
    // Node and version match here, so the type of the box is the sole reason for the refusal, and
    // it has to hold in both directions.
    EXPECT_FALSE(a.Equals(ScriptRuntime::Box(sameBits)));
    EXPECT_FALSE(sameBits.Equals(ScriptRuntime::Box(a)));

    // Two copies of a destroyed playable's handle still compare equal: no native is asked.
    DestroyFromEngine(a);
    EXPECT_TRUE(a.Equals(copy));

    // The null handles are the default (all-zero) values.
    EXPECT_TRUE(Script::PlayableHandle::op_Equality(Script::PlayableHandle::get_Null(), Script::PlayableHandle{}));
    EXPECT_TRUE(Script::PlayableOutputHandle::op_Equality(Script::PlayableOutputHandle::get_Null(),
                                                          Script::PlayableOutputHandle{}));
    // The default handle hashes to 0, in keeping with its being equal to the null handle.
    EXPECT_EQ(Script::PlayableHandle{}.GetHashCode(), 0);

    // A version differing only in its low bit is another handle, although it passes the live test.
    Script::PlayableHandle odd = b;
    // This makes a different handle only if the low bit of the version was clear: 10 would become
    // 11, but 11 would stay 11. The checks below therefore rely on a live playable's version being
    // even.
    odd.m_Version |= 1;
    EXPECT_FALSE(odd.Equals(b));
    EXPECT_TRUE(odd.IsValid());

    namespace Experimental = QuarnEngine::Experimental::Playables;
    // The typed playables compare by the handle they wrap. Two built from the same handle are
    // equal, and the version's low bit is enough to separate them, just as with bare handles.
    EXPECT_TRUE(Experimental::CameraPlayable{b}.Equals(Experimental::CameraPlayable{b}));
    EXPECT_FALSE(Experimental::CameraPlayable{b}.Equals(Experimental::CameraPlayable{odd}));
    EXPECT_TRUE(Experimental::MaterialEffectPlayable{b}.Equals(Experimental::MaterialEffectPlayable{b}));
    EXPECT_FALSE(Experimental::MaterialEffectPlayable{b}.Equals(Experimental::MaterialEffectPlayable{a}));
    // Default wrappers hold the null handle, so two of them are equal, and one wrapping a real
    // handle differs from them even though that playable has been destroyed.
    EXPECT_TRUE(Experimental::TextureMixerPlayable{}.Equals(Experimental::TextureMixerPlayable{}));
    EXPECT_FALSE(Experimental::TextureMixerPlayable{a}.Equals(Experimental::TextureMixerPlayable{}));
}
} // namespace PlayableScriptTests
