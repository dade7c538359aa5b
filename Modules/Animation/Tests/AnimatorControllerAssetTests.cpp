// The animator controller asset's stored graph: its stored form in every backend (a controller the
// data writer makes with every kind of record), the type tree, the name table, writing what it lacks,
// the clip set it builds on load and the clip messages it passes on, its clear, and damaged files.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/NotificationList.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Tests/AnimationAssetFileTest.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Tests/TestFolders.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace AnimatorControllerAssetTests
{
using AnimationClipTests::MotionUserProbe;
using AnimationDataWriter::NameID;
using namespace kinetra;

// Deleter that lets a unique_ptr end an Object through DestroySingleObject instead of delete. A
// test can therefore destroy an object early with reset(), as the deleted-clip test does, and
// otherwise leaves it to the end of the scope.
struct Destroyer
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
// Locals go in reverse order of declaration, so a test that declares its clips before its
// controllers has the controllers destroyed first, while the clips still exist.
template <class T> using Owned = std::unique_ptr<T, Destroyer>;
// Makes an object and names it, but does not wake it. Tests that need the clip set call
// AwakeFromLoad themselves.
template <class T> Owned<T> Produce(const char* name = "")
{
    T* object = Object::Produce<T>();
    object->SetName(name);
    return Owned<T>(object);
}

// Two layers; the base one with a 1D and a 2D tree, a sub-state machine "Jumps" whose first state
// plays a direct tree, its entry and exit selectors and the layer's own entry, an any-state
// transition and a self transition; the second layer additive with clip states and exit times.
ControllerConstant* FillWithEveryRecord(AnimatorController& controller,
                                        const dynamic_array<PPtr<AnimationClip>>& clips)
{
    // The blend trees are built in the controller's own blob allocator, the one its graph uses, so
    // they need no owner here. The description itself is only a local recipe and is gone after the
    // return.
    RuntimeBaseAllocator& allocator = controller.GetBlobAllocator();
    AnimationDataWriter::ControllerAssetDescription description;
    description.parameters = {{"Speed", ValueType::kFloat, 0.5f},
                              {"Turn", ValueType::kFloat, 0},
                              {"Jump", ValueType::kTrigger, 0},
                              {"Grounded", ValueType::kBool, 1},
                              {"Count", ValueType::kInt, 2}};
    AnimationDataWriter::LayerDescription base;
    base.name = "Base Layer";
    AnimationDataWriter::BlendTreeWriter idle(allocator);
    // The root is added first and names its children as nodes 1 and 2, which exist only once the
    // two leaves below have been added. The leaves must therefore follow the root, in the order of
    // the child list; the other two trees are built the same way.
    idle.Set1D(idle.AddNode(BlendTreeType::kSimple1D, {1, 2}, NameID("Speed")), {0, 1});
    idle.AddLeaf(0, 1.0f);
    idle.AddLeaf(1, 2.0f);
    AnimationDataWriter::BlendTreeWriter walk(allocator);
    walk.Set2D(walk.AddNode(BlendTreeType::kFreeformCartesian2D, {1, 2}, NameID("Speed"), NameID("Turn")),
               {{0, 1}, {1, 0}}, false);
    walk.AddLeaf(1, 1.0f);
    walk.AddLeaf(2, 1.5f);
    AnimationDataWriter::BlendTreeWriter rise(allocator);
    rise.SetDirect(rise.AddNode(BlendTreeType::kDirect, {1, 2}), {NameID("Speed"), NameID("Turn")}, true);
    // One leaf is mirrored and the other is not, so the written bytes hold both values of the
    // flag.
    rise.AddLeaf(0, 0.5f).m_Mirror = true;
    rise.AddLeaf(2, 0.5f);
    base.states.resize(4);
    base.states[0].name = "Idle";
    base.states[0].blendTree = idle.Build();
    // Transitions name their destination state, and the writer turns the name into an index into
    // the layer's states: "Walk" becomes 1 here, and "Rise" in the any-state transition becomes 2.
    // The round-trip test reads both numbers back, so reordering the states changes what it must
    // expect.
    base.states[0].transitions = {{0, 0.25f, 0, 0.9f, false, 0, {{3, "Speed", 0.1f, 0}}, false, "Walk"}};
    base.states[1].name = "Walk";
    base.states[1].blendTree = walk.Build();
    base.states[1].speed = 1.5f;
    base.states[1].tag = "Moving";
    // The self transition: it sits on "Walk" and leads to "Walk". The true just before the
    // destination is what comes back as m_CanTransitionToSelf; the other transitions leave it
    // false.
    base.states[1].transitions = {{0, 0.1f, 0, 0.5f, true, 0, {{1, "Grounded"}}, true, "Walk"}};
    base.states[2].name = "Rise";
    // The sub-state machine becomes part of the state's full name, so "Land" below is found in the
    // name table as "Base Layer.Jumps.Land".
    base.states[2].subMachine = "Jumps";
    base.states[2].blendTree = rise.Build();
    base.states[3].name = "Land";
    base.states[3].subMachine = "Jumps";
    base.states[3].clip = 2;
    base.states[3].cycleOffset = 0.25f;
    base.anyStateTransitions = {{0, 0.1f, 0, 0.9f, false, 1, {{1, "Jump"}}, false, "Rise"}};
    // The bool tells an entry selector (true) from an exit selector (false). The order matters to
    // the round-trip test, which expects the exit selector of "Jumps" at index 2.
    base.selectors = {{"", true, {"Idle"}, {}},
                      {"Jumps", true, {"Rise", "Land"}, {{4, "Count", 3, 0}}},
                      {"Jumps", false, {"Idle"}, {}}};
    AnimationDataWriter::LayerDescription upper;
    upper.name = "Upper";
    upper.additive = true;
    upper.defaultWeight = 0.5f;
    upper.states.resize(2);
    upper.states[0].name = "Wave";
    upper.states[0].clip = 0;
    upper.states[0].loop = true;
    upper.states[0].transitions = {{0, 0.3f, 0, 0.75f, true, 0, {}, false, "Rest"}};
    // "Rest" is given neither a clip nor a blend tree, so the graph also has a state without a
    // motion.
    upper.states[1].name = "Rest";
    description.layers = {base, upper};
    return AnimationDataWriter::FillAnimatorController(controller, description, clips);
}

// Stores the controller and returns the bytes. The reference is not const because writing can
// change the controller: one without a constant has one afterwards, and records missing from a
// blend tree leaf are filled in.
ByteBuffer Written(AnimatorController& controller)
{
    ByteBuffer bytes(kMemTest);
    WriteObject(controller, bytes);
    return bytes;
}

// Copies a buffer into a std::vector, whose == compares contents, so two stored forms can be
// checked with one EXPECT_EQ. The file builder takes its data in this form too.
std::vector<uint8_t> Bytes(const ByteBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Finds the first direct child of that name and returns a default-constructed iterator if there is
// none. It does not search deeper, so a path into a container has to spell out the levels between:
// the element of m_TOS is reached through "Array" and then "data".
TypeTreeIterator Child(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}

// Replaces every 4-byte occurrence of from by to.
void ReplaceWord(ByteBuffer& bytes, uint32_t from, uint32_t to)
{
    // Moves on by one byte, not four, so a word is found at any offset, and uses memcmp and memcpy
    // because that offset may be unaligned. Writing the bound as i + 4 <= size also covers buffers
    // under four bytes, where size - 4 would wrap around. Every match is replaced whatever field
    // it lies in, so callers need a value that occurs nowhere else in the data.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &from, 4) == 0)
            std::memcpy(bytes.data() + i, &to, 4);
}

// Fixes the state of a new controller. Other tests lean on it: they store false for the
// multi-threaded flag because true is the default, so a value that was lost or reset can be told
// from one that was read.
TEST(AnimatorControllerAsset, StartsEmptyWithoutAConstantAndKnowsNoName)
{
    Owned<AnimatorController> controller = Produce<AnimatorController>();
    EXPECT_EQ(controller->GetControllerConstant(true), nullptr);
    EXPECT_EQ(controller->GetControllerSize(), 0u);
    EXPECT_EQ(controller->GetClipSet(), nullptr);
    EXPECT_TRUE(controller->GetAnimationClipList().empty());
    EXPECT_TRUE(controller->GetBehaviours().empty());
    EXPECT_TRUE(controller->GetBehaviourVectorDescription().m_StateMachineBehaviourRanges.empty());
    EXPECT_TRUE(controller->GetBehaviourVectorDescription().m_StateMachineBehaviourIndices.empty());
    EXPECT_TRUE(controller->GetMultiThreadedStateMachine());
    // An unknown ID gives an empty string and is no error. The extremes 0 and 0xFFFFFFFF are tried
    // along with the hash of a real state name that this controller was never given.
    for (uint32_t id : {0u, 1u, NameID("Idle"), 0xFFFFFFFFu})
        EXPECT_TRUE(controller->GetStringFromID(id).empty());
    controller->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(controller->GetClipSet(), nullptr) << "no constant, no clip set";
}

// Writes one full controller, reads it back once with the streamed reader and once with the reader
// that follows a type tree, and writes both results again. All three stored forms must match byte
// for byte.
TEST(AnimatorControllerAsset, EqualsItsStreamedBytesWhenWrittenReadAndWrittenThroughEitherReader)
{
    Owned<AnimationClip> walk = Produce<AnimationClip>("Walk");
    Owned<AnimationClip> run = Produce<AnimationClip>("Run");
    Owned<MotionUserProbe> behaviour = Produce<MotionUserProbe>();
    Owned<AnimatorController> source = Produce<AnimatorController>("Character");
    dynamic_array<PPtr<AnimationClip>> clips(kMemTest);
    clips.push_back(PPtr<AnimationClip>(walk.get()));
    clips.push_back(PPtr<AnimationClip>(run.get()));
    // "Walk" is listed a second time on purpose. Graph records refer to clips by position, so the
    // list must keep its duplicates: entry 2 has to come back as "Walk" and not be merged with
    // entry 0.
    clips.push_back(PPtr<AnimationClip>(walk.get()));
    FillWithEveryRecord(*source, clips);
    StateMachineBehaviourVectorDescription behaviours;
    // Each range pairs a key (state ID, layer) with a start and a count in the index array, whose
    // entries point into the behaviour list. For "Idle" on layer 0 the range {1, 1} selects index
    // entry 1, which holds 0, so behaviour 0. "Walk" reaches the same behaviour through entry 0.
    behaviours.m_StateMachineBehaviourRanges.push_back({{NameID("Walk"), 0}, {0, 1}});
    behaviours.m_StateMachineBehaviourRanges.push_back({{NameID("Idle"), 0}, {1, 1}}); // not in key order
    behaviours.m_StateMachineBehaviourIndices.push_back(0);
    behaviours.m_StateMachineBehaviourIndices.push_back(0);
    dynamic_array<PPtr<MonoBehaviour>> behaviourList(kMemTest);
    behaviourList.push_back(PPtr<MonoBehaviour>(behaviour->GetInstanceID()));
    source->SetBehaviours(behaviourList, behaviours);
    source->SetMultiThreadedStateMachine(false);

    const ByteBuffer first = Written(*source);
    Owned<AnimatorController> streamed = Produce<AnimatorController>();
    // ReadObject returns how many bytes it consumed. Comparing that with the size shows that
    // reader and writer agree on where the object ends, which equal field values alone would not
    // show.
    EXPECT_EQ(ReadObject(*streamed, first), first.size());
    EXPECT_EQ(Bytes(Written(*streamed)), Bytes(first));
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    Owned<AnimatorController> safe = Produce<AnimatorController>();
    // This reader is given the layout through the type tree, so the tree must describe exactly
    // what the writer stored. It is generated from the same source object.
    SafeReadObject(*safe, tree, first);
    EXPECT_EQ(Bytes(Written(*safe)), Bytes(first));

    // Equal bytes would also result if a field were dropped or swapped in the same way on each
    // pass, so the values themselves are checked for both readers.
    for (AnimatorController* read : {streamed.get(), safe.get()})
    {
        const ControllerConstant* constant = read->GetControllerConstant(true);
        ASSERT_NE(constant, nullptr);
        ASSERT_EQ(constant->m_LayerCount, 2u);
        ASSERT_EQ(constant->m_StateMachineCount, 2u);
        const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
        ASSERT_EQ(machine.m_StateConstantCount, 4u);
        ASSERT_EQ(machine.m_SelectorStateConstantCount, 3u);
        EXPECT_FALSE(machine.m_SelectorStateConstantArray[2]->m_IsEntry);
        EXPECT_TRUE(machine.m_StateConstantArray[1]->m_TransitionConstantArray[0]->m_CanTransitionToSelf);
        EXPECT_EQ(machine.m_StateConstantArray[1]->m_TransitionConstantArray[0]->m_DestinationState, 1u);
        EXPECT_EQ(machine.m_AnyStateTransitionConstantArray[0]->m_DestinationState, 2u);
        EXPECT_TRUE(constant->m_LayerArray[1]->IsAdditive());
        EXPECT_EQ(read->GetStringFromID(NameID("Base Layer.Jumps.Land")), "Base Layer.Jumps.Land");
        // The state stores only the hash of its tag. The text comes from the name table, so graph
        // and table must both have survived to give "Moving".
        EXPECT_EQ(read->GetStringFromID(machine.m_StateConstantArray[1]->m_TagID), "Moving");
        EXPECT_EQ(read->GetStringFromID(NameID("Jump")), "Jump");
        ASSERT_EQ(read->GetAnimationClipList().size(), 3u);
        EXPECT_EQ(read->GetAnimationClipList()[2], PPtr<AnimationClip>(walk.get()));
        const auto& ranges = read->GetBehaviourVectorDescription().m_StateMachineBehaviourRanges;
        ASSERT_EQ(ranges.size(), 2u);
        EXPECT_EQ(ranges[0].first.m_StateID, NameID("Walk")) << "the stored order is kept";
        // "Idle" is found although it was stored after "Walk" and out of key order, so the lookup
        // must not rely on sorted ranges. The layer is part of the key: the same state ID on layer
        // 1 finds nothing.
        ASSERT_NE(read->GetBehaviourVectorDescription().FindRange(NameID("Idle"), 0), nullptr);
        EXPECT_EQ(read->GetBehaviourVectorDescription().FindRange(NameID("Idle"), 0)->m_StartIndex, 1u);
        EXPECT_EQ(read->GetBehaviourVectorDescription().FindRange(NameID("Idle"), 1), nullptr);
        EXPECT_EQ(read->GetBehaviours().size(), 1u);
        EXPECT_FALSE(read->GetMultiThreadedStateMachine());
        EXPECT_EQ(read->GetControllerSize(), source->GetControllerSize());
    }
}

// Pins the names, types and order of the stored fields. Adding, renaming or moving a field in the
// controller's transfer function makes this test fail, and so does a change of the version on the
// root node.
TEST(AnimatorControllerAsset, DescribesItsFieldsInStoredOrderWhenItsTypeTreeIsGenerated)
{
    Owned<AnimatorController> controller = Produce<AnimatorController>();
    TypeTree tree;
    GenerateObjectTree(*controller, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 5);
    struct Field
    {
        const char* name;
        const char* type;
        bool alignsAfter;
    };
    const Field fields[] = {{"m_Name", "string", false},
                            {"m_ControllerSize", "unsigned int", false},
                            {"m_Controller", "ControllerConstant", false},
                            {"m_TOS", "map", false},
                            {"m_AnimationClips", "vector", false},
                            {"m_StateMachineBehaviourVectorDescription", "StateMachineBehaviourVectorDescription", false},
                            {"m_StateMachineBehaviours", "vector", false},
                            {"m_MultiThreadedStateMachine", "bool", true}};
    // Walks the root's children in step with the table. The assertion inside the loop catches a
    // missing field, and the IsNull check after it catches an extra one at the end.
    TypeTreeIterator child = root.Children();
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), field.name);
        EXPECT_STREQ(child.Type(), field.type);
        // Only a true alignsAfter is checked. A false entry makes no statement about the flag.
        if (field.alignsAfter)
        {
            EXPECT_NE(child.GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
        }
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
    EXPECT_NE(Child(root, "m_MultiThreadedStateMachine").GetNode().m_MetaFlag & kMetaHidden, 0u);
    EXPECT_EQ(Child(root, "m_ControllerSize").GetNode().m_ByteSize, 4);
    // The map is stored as an array of pairs, so its tree runs m_TOS, "Array", "data", and the key
    // and the value are the children "first" and "second" of that element.
    const TypeTreeIterator pair = Child(Child(Child(root, "m_TOS"), "Array"), "data");
    EXPECT_STREQ(pair.Type(), "pair");
    EXPECT_STREQ(Child(pair, "first").Type(), "unsigned int");
    EXPECT_STREQ(Child(pair, "second").Type(), "string");
    const TypeTreeIterator range =
        Child(Child(Child(Child(root, "m_StateMachineBehaviourVectorDescription"), "m_StateMachineBehaviourRanges"),
                    "Array"),
              "data");
    EXPECT_STREQ(Child(range, "first").Type(), "StateKey");
    EXPECT_STREQ(Child(Child(range, "first"), "m_LayerIndex").Type(), "int");
    EXPECT_STREQ(Child(range, "second").Type(), "StateRange");
    EXPECT_STREQ(Child(Child(range, "second"), "m_Count").Type(), "unsigned int");
    const TypeTreeIterator indices =
        Child(Child(root, "m_StateMachineBehaviourVectorDescription"), "m_StateMachineBehaviourIndices");
    EXPECT_NE(indices.GetNode().m_MetaFlag & kMetaAlignAfter, 0u) << "aligned after the indices";
    const TypeTreeIterator clip = Child(Child(Child(root, "m_AnimationClips"), "Array"), "data");
    EXPECT_STREQ(clip.Type(), "PPtr<AnimationClip>");
    EXPECT_STREQ(Child(clip, "m_PathID").Type(), "SInt64");
}

// Records every ID it is asked about, in order, and returns it plus one. The list shows which
// references were visited and when; the shift shows that the new ID was written back, as 2000
// turning into 2001.
struct ShiftingFunctor : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1;
    }
};

TEST(AnimatorControllerAsset, PassesItsClipsThenItsBehavioursThroughTheRemapper)
{
    Owned<AnimatorController> controller = Produce<AnimatorController>();
    dynamic_array<PPtr<AnimationClip>> clips(kMemTest);
    // The IDs belong to no object. They are set directly on the PPtr because the remapper only
    // exchanges numbers, and they lie far enough apart that a shifted ID cannot be taken for
    // another one.
    for (int32_t id : {1000, 2000})
    {
        PPtr<AnimationClip> clip;
        clip.SetInstanceID(id);
        clips.push_back(clip);
    }
    controller->SetAnimationClipList(clips);
    dynamic_array<PPtr<MonoBehaviour>> behaviours(kMemTest);
    PPtr<MonoBehaviour> behaviour;
    behaviour.SetInstanceID(3000);
    behaviours.push_back(behaviour);
    controller->SetBehaviours(behaviours, StateMachineBehaviourVectorDescription());
    ShiftingFunctor functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    // Remapping must leave the graph alone. Unlike writing, it does not create the missing
    // constant, which the last check of this test confirms.
    controller->TransferRemapPPtr(remap);
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{1000, 2000, 3000}));
    EXPECT_EQ(controller->GetAnimationClipList()[1].GetInstanceID(), 2001);
    EXPECT_EQ(controller->GetBehaviours()[0].GetInstanceID(), 3001);
    EXPECT_EQ(controller->GetControllerConstant(true), nullptr) << "the graph holds no references";
}

// Checks the reader that follows a type tree when a field is absent from the stored data: the
// object keeps the value it had before the read, and the fields around it are still read.
TEST(AnimatorControllerAsset, KeepsWhatItHeldForFieldsTheStoredDataLacks)
{
    Owned<AnimatorController> source = Produce<AnimatorController>();
    source->SetMultiThreadedStateMachine(false);
    source->AddName(NameID("Idle"), "Idle");
    const ByteBuffer bytes = Written(*source);
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    // Only the names in the tree change and the bytes stay as they are. The reader still steps
    // over both fields correctly but finds no counterpart for them in the controller, just as with
    // data that never had them.
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_MultiThreadedStateMachine", "m_NoSuchField"));
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_TOS", "m_NoSuchTable"));
    Owned<AnimatorController> read = Produce<AnimatorController>();
    read->AddName(NameID("Walk"), "Walk");
    SafeReadObject(*read, tree, bytes);
    // The stored flag is false and the new object's flag is true, so true here means that the
    // stored value was not taken. The name table works the same way: "Walk", added before the
    // read, stays, and the stored "Idle" does not arrive.
    EXPECT_TRUE(read->GetMultiThreadedStateMachine());
    EXPECT_EQ(read->GetStringFromID(NameID("Walk")), "Walk");
    EXPECT_TRUE(read->GetStringFromID(NameID("Idle")).empty());
    EXPECT_NE(read->GetControllerConstant(true), nullptr);
}

// AddName ignores a hash it already knows, so a table with a repeated hash cannot be made through
// the controller. The test writes two different hashes and then patches the second into the first.
TEST(AnimatorControllerAsset, KeepsTheFirstNameWhenTheStoredTableHoldsAHashTwice)
{
    constexpr uint32_t kFirst = 0x5A5A0001, kSecond = 0x5A5A0002;
    Owned<AnimatorController> source = Produce<AnimatorController>();
    source->AddName(kFirst, "Kept");
    source->AddName(kSecond, "Dropped");
    source->AddName(kFirst, "Ignored"); // a later name of a known hash changes nothing
    EXPECT_EQ(source->GetStringFromID(kFirst), "Kept");
    ByteBuffer bytes = Written(*source);
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    // After this the stored table holds kFirst twice, with "Kept" and then "Dropped". The patch
    // changes values but no lengths, so the tree generated before it still fits the bytes.
    ReplaceWord(bytes, kSecond, kFirst);
    Owned<AnimatorController> streamed = Produce<AnimatorController>();
    ReadObject(*streamed, bytes);
    Owned<AnimatorController> safe = Produce<AnimatorController>();
    SafeReadObject(*safe, tree, bytes);
    for (AnimatorController* read : {streamed.get(), safe.get()})
    {
        EXPECT_EQ(read->GetStringFromID(kFirst), "Kept");
        EXPECT_TRUE(read->GetStringFromID(kSecond).empty());
    }
}

// Writing completes the object itself, not just the output. The first block starts without any
// graph, the second with a graph whose only leaf lacks its data records.
TEST(AnimatorControllerAsset, WritesEveryRecordItLacksAndKeepsWhatItWrote)
{
    {
        SCOPED_TRACE("no constant");
        Owned<AnimatorController> empty = Produce<AnimatorController>();
        const ByteBuffer bytes = Written(*empty);
        // The constant is looked up on the written object, not on a copy read back: it had none
        // before Written and keeps the one made for writing. Its value records exist too, although
        // there are no layers.
        const ControllerConstant* kept = empty->GetControllerConstant(true);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->m_LayerCount, 0u);
        EXPECT_NE(kept->m_Values.Get(), nullptr);
        EXPECT_NE(kept->m_DefaultValues.Get(), nullptr);
        EXPECT_GT(empty->GetControllerSize(), 0u);
        Owned<AnimatorController> read = Produce<AnimatorController>();
        EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
        ASSERT_NE(read->GetControllerConstant(true), nullptr);
        EXPECT_NE(read->GetControllerConstant(true)->m_Values.Get(), nullptr);
        EXPECT_EQ(Bytes(Written(*read)), Bytes(bytes));
    }
    {
        SCOPED_TRACE("a leaf without its three data records");
        Owned<AnimatorController> controller = Produce<AnimatorController>();
        AnimationDataWriter::ControllerAssetDescription description;
        description.layers.resize(1);
        description.layers[0].name = "Base Layer";
        description.layers[0].states.resize(1);
        description.layers[0].states[0].name = "Idle";
        description.layers[0].states[0].clip = 0;
        // Calls the data writer directly instead of using FillWithEveryRecord, so the leaf can be
        // looked at before anything is stored. The constant is then set with a size of 0, and the
        // write has to replace that with the measured size, as checked below.
        const AnimationDataWriter::WrittenControllerAsset written =
            AnimationDataWriter::WriteControllerAsset(description, controller->GetBlobAllocator());
        controller->SetControllerConstant(written.constant, 0);
        // The reference points into the controller's own graph and is used on both sides of the
        // write. The records that appear afterwards prove that the existing leaf was filled in
        // place and not replaced.
        const BlendTreeNodeConstant& leaf =
            *written.constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
        ASSERT_EQ(leaf.m_Blend1dData.Get(), nullptr);
        const ByteBuffer bytes = Written(*controller);
        ASSERT_NE(leaf.m_Blend1dData.Get(), nullptr);
        ASSERT_NE(leaf.m_Blend2dData.Get(), nullptr);
        ASSERT_NE(leaf.m_BlendDirectData.Get(), nullptr);
        EXPECT_EQ(controller->GetControllerSize(), MeasureControllerConstant(*written.constant));
        Owned<AnimatorController> read = Produce<AnimatorController>();
        EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
        const BlendTreeNodeConstant& readLeaf = *read->GetControllerConstant(true)
                                                     ->m_StateMachineArray[0]
                                                     ->m_StateConstantArray[0]
                                                     ->m_BlendTreeConstantArray[0]
                                                     ->m_NodeArray[0];
        ASSERT_NE(readLeaf.m_Blend2dData.Get(), nullptr);
        // The records that were filled in come back empty: no children, positions, neighbour lists
        // or event IDs. The clip ID of the leaf is unaffected.
        EXPECT_EQ(readLeaf.m_Blend1dData->m_ChildCount, 0u);
        EXPECT_EQ(readLeaf.m_Blend2dData->m_ChildPositionCount, 0u);
        EXPECT_EQ(readLeaf.m_Blend2dData->m_ChildNeighborListCount, 0u);
        EXPECT_EQ(readLeaf.m_BlendDirectData->m_ChildBlendEventIDCount, 0u);
        EXPECT_FALSE(readLeaf.m_BlendDirectData->m_NormalizedBlendValues);
        EXPECT_EQ(readLeaf.m_ClipID, 0u);
    }
}

TEST(AnimatorControllerAsset, ClearsEveryEntryOfADeletedClipAndTellsItsUsersOfClipChanges)
{
    Owned<AnimationClip> walk = Produce<AnimationClip>("Walk");
    Owned<AnimationClip> run = Produce<AnimationClip>("Run");
    Owned<MotionUserProbe> user = Produce<MotionUserProbe>();
    Owned<AnimatorController> controller = Produce<AnimatorController>();
    dynamic_array<PPtr<AnimationClip>> clips(kMemTest);
    for (AnimationClip* clip : {walk.get(), run.get(), walk.get()})
        clips.push_back(PPtr<AnimationClip>(clip));
    FillWithEveryRecord(*controller, clips);
    controller->AddUser(*user);
    controller->AwakeFromLoad(AwakeFromLoadMode::Default);
    // The set belongs to the controller, and this pointer is used to the end of the test. That
    // works because a second AwakeFromLoad returns the same set, and deleting a clip clears
    // entries inside it instead of building a new one.
    const AnimationSet* set = controller->GetClipSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_ClipCount, 3u);
    EXPECT_EQ(set->m_Clips[0].m_Clip, walk.get());
    EXPECT_EQ(walk->GetUserCount(), 1u) << "one link for a clip listed twice";
    controller->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(controller->GetClipSet(), set) << "built once";

    run->SetName("Sprint");
    // This is the first message the user has received, so neither of the two AwakeFromLoad calls
    // above sent one.
    EXPECT_EQ(user->controllerModified, 1) << "a renamed clip is a modified motion";
    controller->OnMotionDeleted(nullptr);
    EXPECT_EQ(user->controllerModified, 2) << "a null argument only forwards";
    EXPECT_EQ(set->m_Clips[0].m_Clip, walk.get());

    walk.reset(); // its users hear "OnDidDeleteMotion"
    // One more message, not two, although "Walk" fills two entries: the clip has a single link to
    // the controller, and that one notification must clear both entries.
    EXPECT_EQ(user->controllerModified, 3);
    // Entries 0 and 2 are emptied where they stand, and "Run" stays at index 1. Closing the gaps
    // would shift the positions by which the graph refers to its clips.
    for (uint32_t i : {0u, 2u})
    {
        EXPECT_EQ(set->m_Clips[i].m_Clip, nullptr);
        EXPECT_EQ(set->m_Clips[i].m_BoundCurveCount, 0u);
        EXPECT_EQ(set->m_Clips[i].m_Maps.m_ReferenceTable, nullptr);
    }
    EXPECT_EQ(set->m_Clips[1].m_Clip, run.get());

    dynamic_array<PPtr<AnimationClip>> copy = controller->GetAnimationClipsCopy();
    // The list still has three entries after "Walk" is gone. Only the runtime set was cleared; the
    // list of references keeps its length.
    ASSERT_EQ(copy.size(), 3u);
    copy[1] = PPtr<AnimationClip>();
    copy.push_back(PPtr<AnimationClip>(run.get()));
    EXPECT_EQ(controller->GetAnimationClipList().size(), 3u) << "the copy is the caller's";
    EXPECT_EQ(controller->GetAnimationClipList()[1], PPtr<AnimationClip>(run.get()));
}

// Stores each notification together with the number of messages the user had received at that
// moment, which turns the order between listeners and users into a value that can be compared.
struct ClearListener
{
    NotificationRegistration registration;
    const MotionUserProbe* user = nullptr;
    std::vector<std::pair<NotificationReason, int>> heard; // with the user's message count then

    // Static because the callback is a plain function with a data pointer. Register is given the
    // address of the listener, so the listener must stay where it is while registered, and its
    // user must be set before the first notification, as it is read here.
    static void Heard(void* data, NotificationReason reason)
    {
        ClearListener& listener = *static_cast<ClearListener*>(data);
        listener.heard.emplace_back(reason, listener.user->controllerModified);
    }
};

TEST(AnimatorControllerAsset, TellsListenersBeforeUsersAndKeepsItsSizeWhenCleanedUp)
{
    Owned<AnimationClip> walk = Produce<AnimationClip>("Walk");
    Owned<MotionUserProbe> user = Produce<MotionUserProbe>();
    Owned<AnimatorController> controller = Produce<AnimatorController>();
    dynamic_array<PPtr<AnimationClip>> clips(kMemTest);
    clips.push_back(PPtr<AnimationClip>(walk.get()));
    FillWithEveryRecord(*controller, clips);
    // Set away from the default so that the check for true after the cleanup shows a reset.
    controller->SetMultiThreadedStateMachine(false);
    controller->AwakeFromLoad(AwakeFromLoadMode::Default);
    controller->AddUser(*user);
    ClearListener listener;
    listener.user = user.get();
    Register(listener.registration, controller->GetChangeCallbacks(), &listener, &ClearListener::Heard);
    const uint32_t size = controller->GetControllerSize();
    ASSERT_GT(size, 0u);

    controller->PreDestroyCleanup();
    ASSERT_FALSE(listener.heard.empty());
    // The 0 is the user's message count when the listener was called, and the next line finds 1
    // after the cleanup. Together they show that the listener heard first.
    EXPECT_EQ(listener.heard[0], std::make_pair(NotificationReason::kRuntimeDataCleared, 0));
    EXPECT_EQ(user->controllerModified, 1);
    // The size is the exception: it keeps its old value while the constant, the clip set, the
    // names and the clip list are gone. It was read beforehand because it can no longer be
    // measured from the graph.
    EXPECT_EQ(controller->GetControllerSize(), size);
    EXPECT_EQ(controller->GetControllerConstant(true), nullptr);
    EXPECT_EQ(controller->GetClipSet(), nullptr);
    EXPECT_TRUE(controller->GetStringFromID(NameID("Idle")).empty());
    EXPECT_TRUE(controller->GetAnimationClipList().empty());
    EXPECT_TRUE(controller->GetMultiThreadedStateMachine());
    EXPECT_EQ(walk->GetUserCount(), 0u);
}

class AnimatorControllerLoadTest : public AnimationAssetFileTest<AnimatorController>
{
protected:
    AnimatorControllerLoadTest() : AnimationAssetFileTest("quarn-controllers") {}

    // Wraps the stored bytes of a controller in a serialized file in the test folder and returns
    // its path. A failed write is reported with EXPECT, since gtest's ASSERT macros can only be
    // used in functions that return void.
    std::string WriteFile(const std::string& name, const ByteBuffer& data)
    {
        const std::string path = m_Folder + "/" + name;
        ObjectFileBuilder file;
        file.AddData(AnimatorController::GetTypeStatic()->classID, 1, Bytes(data));
        EXPECT_TRUE(file.WriteTo(path));
        return path;
    }
};

// Loads one good file and five damaged ones. A damaged graph must still give an object, but an
// empty one, along with an error that identifies the file and, if the controller itself found the
// fault, the controller too.
TEST_F(AnimatorControllerLoadTest, RefusesAGraphThatDisagreesWithItselfNamingTheFileAndTheController)
{
    Owned<AnimatorController> source = Produce<AnimatorController>("Bad");
    // The returned pointer leads into the source's graph, which is edited in place further down to
    // make two of the bad files. No clips are listed, and the good file must still get a clip set.
    ControllerConstant* constant = FillWithEveryRecord(*source, dynamic_array<PPtr<AnimationClip>>(kMemTest));
    const ByteBuffer good = Written(*source);
    {
        SCOPED_TRACE("the file as written");
        AnimatorController* loaded = Load(WriteFile("good.controller", good));
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->GetControllerConstant(true), nullptr);
        EXPECT_NE(loaded->GetClipSet(), nullptr);
        EXPECT_FALSE(m_Log.HasEntryContaining("AnimatorController"));
    }
    // After the name ("Bad": 4 + 4 bytes): the size field, then the layer array's count.
    ByteBuffer smallSize = good;
    // "Bad" takes a 4-byte length, three characters and one byte of padding, so the size field
    // starts at offset 8 and the layer count at 12. Renaming the source to something longer than
    // four characters would move both.
    const uint32_t tiny = 16;
    std::memcpy(smallSize.data() + 8, &tiny, 4);
    ByteBuffer pastTheData = good;
    const uint32_t huge = 0x7FFFFFF0;
    std::memcpy(pastTheData.data() + 12, &huge, 4);
    ByteBuffer truncated(kMemTest);
    truncated.assign(good.begin(), good.begin() + good.size() / 2);
    const uint32_t machineIndex = constant->m_LayerArray[1]->m_StateMachineIndex;
    // With two state machines the valid indices are 0 and 1, so 7 is past the array; the expected
    // message says "7 of 2". The old value is restored straight after writing, so that the next
    // file carries only its own fault.
    constant->m_LayerArray[1]->m_StateMachineIndex = 7;
    const ByteBuffer badLayer = Written(*source);
    constant->m_LayerArray[1]->m_StateMachineIndex = machineIndex;
    const uint32_t synchronized = constant->m_StateMachineArray[0]->m_SynchronizedLayerCount;
    constant->m_StateMachineArray[0]->m_SynchronizedLayerCount = 900000000;
    const ByteBuffer tooManyLayers = Written(*source);
    constant->m_StateMachineArray[0]->m_SynchronizedLayerCount = synchronized;
    // The data is held by reference, so the buffers above must live as long as the table.
    struct Case
    {
        const char* name;
        const ByteBuffer& data;
        const char* fault; // the controller's own error; null: the reader's
    };
    const Case cases[] = {
        {"a size field smaller than the constant", smallSize, "its size field says 16 bytes"},
        {"a layer naming a state machine past the array", badLayer, "layer 1 names state machine 7 of 2"},
        {"a state machine synchronized over more layers than exist", tooManyLayers,
         "state machine 0 is synchronized over 900000000 layers of"},
        {"a count past the data", pastTheData, nullptr},
        {"a cut file", truncated, nullptr},
    };
    int fileIndex = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        // Each case gets a file name of its own. The path is searched for in the log below, and a
        // reused one could not tell the cases apart.
        const std::string path = WriteFile("bad" + std::to_string(fileIndex++) + ".controller", c.data);
        AnimatorController* loaded = Load(path);
        // The load does not return null. The object exists but holds nothing of the graph, and the
        // name table, which is stored after the graph, is not kept either.
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetControllerConstant(true), nullptr);
        EXPECT_EQ(loaded->GetClipSet(), nullptr);
        EXPECT_TRUE(loaded->GetAnimationClipList().empty());
        EXPECT_TRUE(loaded->GetStringFromID(NameID("Idle")).empty());
        // Two separate counts: errors whose text contains the path, and errors logged from the
        // animation module's source files. Every case needs exactly one of the first kind. The
        // second must be 1 if the controller finds the fault and 0 if the reader fails before
        // that, as with the cut file.
        int namingTheFile = 0, fromTheController = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
        {
            if (entry.type != LogType::Error)
                continue;
            namingTheFile += entry.message.find(path.c_str()) != core::string::npos;
            if (entry.file.find("Modules/Animation") != core::string::npos)
            {
                ++fromTheController;
                // The controller's error must carry the loaded object's instance ID and its name.
                // The name is stored ahead of the graph, so it is already known when the graph is
                // refused.
                EXPECT_EQ(entry.instanceID, loaded->GetInstanceID());
                EXPECT_NE(entry.message.find("'Bad'"), core::string::npos) << entry.message.c_str();
                if (c.fault != nullptr)
                {
                    EXPECT_NE(entry.message.find(c.fault), core::string::npos) << entry.message.c_str();
                }
            }
        }
        EXPECT_EQ(namingTheFile, 1);
        EXPECT_EQ(fromTheController, c.fault != nullptr ? 1 : 0);
    }
}
} // namespace AnimatorControllerAssetTests
