/*
 * Creates controllers at run time and checks the records built from them: starting values, sizes,
 * restoring, copying, accepted old names and reported faults. Description collects parameters and
 * a layer weight, and WrittenController turns that into a constant on its own heap. The memory,
 * workspace and request tests then allocate from the same heap, so they must destroy their records
 * before the controller goes out of scope. The last two tests use no written controller: one fills
 * a name table, the other links records on the stack.
 */
#include "Modules/Animation/kinetra/Controller.h"

#include "Modules/Animation/kinetra/memory/BlobCopy.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ControllerTestsDetail
{
using AnimationDataWriter::ControllerDescription;
using AnimationDataWriter::NameID;
using kinetra::ValueType;

// A controller written at run time with a 1D blend tree of two leaves on its one state.
class WrittenController
{
public:
    // The description is taken by value because the blend tree is added to it before writing; the
    // caller's copy stays as it was and can be used again.
    explicit WrittenController(ControllerDescription description, bool withBlendTree = true) : m_Heap(kMemAnimation)
    {
        if (withBlendTree)
        {
            AnimationDataWriter::BlendTreeWriter tree(m_Heap);
            // The root becomes node 0 and names its children 1 and 2 before they exist. The two
            // leaves must therefore be added right after it, in this order, which makes three
            // nodes in all.
            tree.Set1D(tree.AddNode(kinetra::BlendTreeType::kSimple1D, {1, 2}, NameID("Speed")), {0, 1});
            tree.AddLeaf(0);
            tree.AddLeaf(1);
            // Has to be set before WriteController runs, since the constant is written from the
            // description as it stands then.
            description.state.blendTree = tree.Build();
        }
        m_Constant = AnimationDataWriter::WriteController(description, m_Heap);
    }
    // The destructor's body runs before the members are destroyed, so the heap still exists when
    // the constant is given back to it.
    ~WrittenController() { kinetra::DestroyControllerConstant(m_Constant, m_Heap); }
    // A copy would hold the same constant, and both destructors would destroy it.
    WrittenController(const WrittenController&) = delete;
    WrittenController& operator=(const WrittenController&) = delete;

    const kinetra::ControllerConstant& constant() const { return *m_Constant; }
    // Lets a test put its own records on the controller's heap. They must go back to this heap,
    // and before the controller ends.
    kinetra::memory::HeapAllocator& heap() { return m_Heap; }

private:
    // Declared before the constant, so the heap is ready when the constructor's body allocates
    // from it.
    kinetra::memory::HeapAllocator m_Heap;
    kinetra::ControllerConstant* m_Constant = nullptr;
};

// The default weight is 0.75 and not 0 or 1, so a layer weight really taken from the constant can
// be told from a plain starting value.
ControllerDescription Description(std::vector<AnimationDataWriter::ParameterDescription> parameters,
                                  float layerWeight = 0.75f)
{
    ControllerDescription description;
    description.parameters = std::move(parameters);
    description.layerDefaultWeight = layerWeight;
    description.state.name = "Run";
    return description;
}
} // namespace ControllerTestsDetail

using namespace ControllerTestsDetail;

TEST(ControllerMemory, StartsFromTheConstantsDefaultsWhenCreated)
{
    // Values are stored by type and numbered within it in parameter order. Speed is float 0 and
    // Lives is int 0; the trigger Jump and the bool Grounded share the bool array as 0 and 1.
    WrittenController controller(Description({{"Speed", ValueType::kFloat, 0.5f},
                                              {"Jump", ValueType::kTrigger, 0},
                                              {"Grounded", ValueType::kBool, 1},
                                              {"Lives", ValueType::kInt, 3}}));
    kinetra::ControllerMemory* memory = kinetra::CreateControllerMemory(controller.constant(), controller.heap());
    ASSERT_EQ(memory->m_LayerCount, 1u);
    EXPECT_FLOAT_EQ(memory->m_LayerWeights[0], 0.75f);
    const kinetra::ValueArray& values = *memory->m_Values;
    EXPECT_FLOAT_EQ(values.m_FloatValues[0], 0.5f);
    EXPECT_FALSE(values.m_BoolValues[0]);
    EXPECT_TRUE(values.m_BoolValues[1]);
    EXPECT_EQ(values.m_IntValues[0], 3);
    EXPECT_EQ(memory->m_Advanced, 0);
    EXPECT_FALSE(memory->m_SkipUpdate);
    ASSERT_EQ(memory->m_StateMachineCount, 1u);
    const kinetra::StateMachineMemory& stateMachine = *memory->m_StateMachineMemory[0];
    EXPECT_EQ(stateMachine.m_CurrentState, 0u);
    // -1 means that no transition is chosen; a real index would start at 0.
    EXPECT_EQ(stateMachine.m_TransitionIndex, -1);
    EXPECT_EQ(stateMachine.m_TransitionFlags, kinetra::kTransitionFromList);
    EXPECT_EQ(stateMachine.m_SynchronizedLayerAutoWeightCount, 1u);
    kinetra::DestroyControllerMemory(memory, controller.heap());
    // Destroying a null memory must do nothing, so callers need no check of their own.
    kinetra::DestroyControllerMemory(nullptr, controller.heap());
}

// A recorded copy (one block) goes into a live memory of the same controller in place: values, layer
// weights, state-machine state and its weights, the advance mark; the live blocks and the live skip
// flag stay. A memory of another shape changes nothing.
TEST(ControllerMemory, RestoresARecordedCopyInPlaceOnlyIntoTheSameShape)
{
    WrittenController controller(Description({{"Speed", ValueType::kFloat, 0.5f}}));
    kinetra::memory::HeapAllocator& heap = controller.heap();
    kinetra::ControllerMemory* live = kinetra::CreateControllerMemory(controller.constant(), heap);
    kinetra::ControllerMemory* source = kinetra::CreateControllerMemory(controller.constant(), heap);
    // Every field set here differs from what creation gives, for instance 2.0 against the default
    // of 0.5, so a field left out by the restore would show.
    source->m_Values->m_FloatValues[0] = 2.0f;
    source->m_LayerWeights[0] = 0.25f;
    source->m_StateMachineMemory[0]->m_CurrentStateTime = 1.5f;
    source->m_StateMachineMemory[0]->m_SynchronizedLayerAutoWeightArray[0] = 0.5f;
    source->m_Advanced = 2;
    // The copy is one block with everything inside it, so it is freed by a single Deallocate
    // below, while the two created memories need DestroyControllerMemory for their separate
    // blocks.
    kinetra::ControllerMemory* recorded = kinetra::CopyAsBlob(*source, heap);
    ASSERT_NE(recorded, nullptr);
    // The recorded flag is false, so a restore that copied it would clear this one.
    live->m_SkipUpdate = true;
    // Taken before the restore. Afterwards the address must be the same and reading through it
    // must give the new 0.5, which shows that the contents were copied and the block was not
    // replaced.
    const float* liveWeights = live->m_StateMachineMemory[0]->m_SynchronizedLayerAutoWeightArray.Get();

    ASSERT_TRUE(kinetra::RestoreControllerMemory(*recorded, *live));
    EXPECT_EQ(live->m_Values->m_FloatValues[0], 2.0f);
    EXPECT_EQ(live->m_LayerWeights[0], 0.25f);
    EXPECT_EQ(live->m_StateMachineMemory[0]->m_CurrentStateTime, 1.5f);
    EXPECT_EQ(live->m_StateMachineMemory[0]->m_SynchronizedLayerAutoWeightArray.Get(), liveWeights) << "its own block";
    EXPECT_EQ(liveWeights[0], 0.5f);
    EXPECT_EQ(live->m_Advanced, 2);
    EXPECT_TRUE(live->m_SkipUpdate);

    // One more int parameter than the first controller has, which is enough to make the shape
    // different.
    WrittenController other(Description({{"Speed", ValueType::kFloat, 0.5f}, {"Lives", ValueType::kInt, 3}}));
    kinetra::ControllerMemory* otherMemory = kinetra::CreateControllerMemory(other.constant(), other.heap());
    // Neither the recorded 2.0 nor the other memory's 0.5, so a refused restore that had already
    // written something would be noticed.
    live->m_Values->m_FloatValues[0] = 7.0f;
    EXPECT_FALSE(kinetra::RestoreControllerMemory(*otherMemory, *live));
    EXPECT_EQ(live->m_Values->m_FloatValues[0], 7.0f);

    // Each memory goes back to the heap it came from, while the controller that owns the heap is
    // still alive.
    kinetra::DestroyControllerMemory(otherMemory, other.heap());
    heap.Deallocate(recorded);
    kinetra::DestroyControllerMemory(source, heap);
    kinetra::DestroyControllerMemory(live, heap);
}

TEST(ControllerWorkspace, SizesItsRecordsFromTheConstantWhenCreated)
{
    struct Case
    {
        const char* name;
        ControllerDescription description;
        bool withBlendTree;
        uint32_t triggerFlags;
        uint32_t leafCapacity;
    };
    // Only bools and triggers need a reset flag, so Jump and On count 2 and the float none. The
    // leaf capacity is that of the blend tree: 2 with the tree, 0 without a motion.
    const Case cases[] = {
        {"bools and triggers get reset flags",
         Description({{"Jump", ValueType::kTrigger}, {"Speed", ValueType::kFloat}, {"On", ValueType::kBool}}), true, 2,
         2},
        {"no bools or triggers: null reset array", Description({{"Speed", ValueType::kFloat}}), true, 0, 2},
        {"no parameters and no motion", Description({}), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WrittenController controller(c.description, c.withBlendTree);
        kinetra::ControllerWorkspace* workspace =
            kinetra::CreateControllerWorkspace(controller.constant(), controller.heap());
        EXPECT_EQ(workspace->m_TriggerResetCount, c.triggerFlags);
        // With nothing to reset there is no array at all, so code using the workspace must go by
        // the count before it reads the array.
        EXPECT_EQ(workspace->m_TriggerResetArray == nullptr, c.triggerFlags == 0);
        EXPECT_EQ(workspace->m_SynchronizedLayerTimingWeightCount, 1u);
        ASSERT_EQ(workspace->m_StateMachineCount, 1u);
        const kinetra::StateMachineWorkspace& stateMachine = *workspace->m_StateMachineWorkspace[0];
        ASSERT_EQ(stateMachine.m_SynchronizedLayerCount, 1u);
        // The output and workspace records exist even for a state without a motion; only their
        // counts are 0.
        EXPECT_EQ(stateMachine.m_BlendTreeOutputs[0]->m_LeafCount, c.leafCapacity);
        // One root and two leaves.
        EXPECT_EQ(stateMachine.m_BlendTreeWorkspaces[0]->m_NodeCount, c.withBlendTree ? 3u : 0u);
        EXPECT_NE(workspace->m_StateMachineOutput[0], nullptr);

        kinetra::ControllerStateRequests* requests =
            kinetra::CreateControllerStateRequests(controller.constant(), controller.heap());
        // A new request record asks for normal speed and no state: the speed is 1 and the state ID
        // is 0.
        EXPECT_FLOAT_EQ(requests->m_Speed, 1.0f);
        ASSERT_EQ(requests->m_LayerCount, 1u);
        EXPECT_EQ(requests->m_Requests[0].m_StateID, 0);
        kinetra::DestroyControllerStateRequests(requests, controller.heap());
        kinetra::DestroyControllerWorkspace(workspace, controller.heap());
    }
}

TEST(ControllerMemory, ReadsBackTheSameWhenASnapshotIsCopiedToANewBlock)
{
    WrittenController controller(Description(
        {{"Speed", ValueType::kFloat, 0.5f}, {"Jump", ValueType::kTrigger}, {"Lives", ValueType::kInt, 2}}));
    kinetra::ControllerMemory* memory = kinetra::CreateControllerMemory(controller.constant(), controller.heap());
    memory->m_LayerWeights[0] = 0.25f;
    memory->m_Values->m_FloatValues[0] = 1.5f;
    memory->m_Values->m_BoolValues[0] = true;
    memory->m_Advanced = 1;
    kinetra::StateMachineMemory& live = *memory->m_StateMachineMemory[0];
    // The controller has a single state, so 3 and 4 name none. That is fine here, because the
    // numbers are only stored and read back and nothing looks the states up.
    live.m_CurrentState = 3;
    live.m_NextState = 4;
    live.m_CurrentStateTime = 1.25f;
    live.m_TransitionOffset = 0.5f;
    live.m_InTransition = true;
    live.m_RebindPlayables = true;
    live.m_SynchronizedLayerAutoWeightArray[0] = 0.75f;

    size_t size = 0;
    // Puts the whole memory, nested arrays included, into one block and returns its length in
    // size, so one memcpy can move it.
    void* blob = BuildBlob(*memory, kMemTest, size);
    void* block = QUARN_MALLOC_ALIGNED(kMemTest, size, 16);
    memcpy(block, blob, size);
    // Spoils the first block. A link in the copy that still led there would read this pattern, so
    // the checks below pass only if the links moved along with the data.
    memset(blob, 0xCD, size);
    const kinetra::ControllerMemory& copy = *static_cast<kinetra::ControllerMemory*>(block);
    ASSERT_EQ(copy.m_LayerCount, 1u);
    EXPECT_FLOAT_EQ(copy.m_LayerWeights[0], 0.25f);
    EXPECT_FLOAT_EQ(copy.m_Values->m_FloatValues[0], 1.5f);
    // Jump is a trigger and lives in the bool array.
    EXPECT_TRUE(copy.m_Values->m_BoolValues[0]);
    // Not changed above, so this is the default from the constant, carried through memory and
    // snapshot.
    EXPECT_EQ(copy.m_Values->m_IntValues[0], 2);
    EXPECT_EQ(copy.m_Advanced, 1);
    ASSERT_EQ(copy.m_StateMachineCount, 1u);
    const kinetra::StateMachineMemory& state = *copy.m_StateMachineMemory[0];
    EXPECT_EQ(state.m_CurrentState, 3u);
    EXPECT_EQ(state.m_NextState, 4u);
    EXPECT_FLOAT_EQ(state.m_CurrentStateTime, 1.25f);
    EXPECT_FLOAT_EQ(state.m_TransitionOffset, 0.5f);
    EXPECT_TRUE(state.m_InTransition);
    EXPECT_TRUE(state.m_RebindPlayables);
    // Never set in this test; it must stay false between neighbours that were set to true.
    EXPECT_FALSE(state.m_FixedDuration);
    EXPECT_FLOAT_EQ(state.m_SynchronizedLayerAutoWeightArray[0], 0.75f);
    // Both blocks are freed with the label they were allocated under. The references into the copy
    // are dead from here on.
    QUARN_FREE(kMemTest, block);
    QUARN_FREE(kMemTest, blob);
    kinetra::DestroyControllerMemory(memory, controller.heap());
}

TEST(ControllerConstant, AcceptsOldFieldNamesWhenRenamesAreRegistered)
{
    // A table of its own, so the test depends on no names registered elsewhere.
    TransferNameConversions table(kMemTest);
    kinetra::RegisterControllerNameConversions(table);
    struct Case
    {
        const char* type;
        const char* oldName;
        const char* currentName;
    };
    const Case cases[] = {{"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
                          {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
                          {"LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex"},
                          {"StateConstant", "m_ID", "m_PathID"},
                          {"StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"},
                          {"StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"}};
    // Looks a field up by its type and current name and expects the old name among the results.
    // m_MotionSetCount appears for two types because each needs its own entry.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oldName);
        EXPECT_TRUE(
            TransferNameConversions::Contains(TransferNameConversions::Find(&table, c.type, c.currentName), c.oldName));
    }
    // A rename belongs to its type alone.
    EXPECT_FALSE(TransferNameConversions::Contains(
        TransferNameConversions::Find(&table, "LayerConstant", "m_LayerArray"), "m_HumanLayerArray"));
}

TEST(ControllerConstant, NamesTheMissingRecordWhenAListHoldsANullPointer)
{
    // The engine walks every layer, state machine and state a constant lists; a null one is a fault.
    struct Case
    {
        const char* name;
        bool nullMachine;
        bool nullState;
        const char* fault;
    };
    // An empty text means that no fault was found. Records are numbered from 0, so the second
    // state is reported as state 1.
    const Case cases[] = {{"every record present", false, false, ""},
                          {"a null state machine", true, false, "state machine 0 is missing"},
                          {"a null state", false, true, "state 1 of state machine 0 is missing"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The records are linked by hand on the stack, because a written controller would have no
        // null entries. Nothing is allocated, so nothing has to be freed.
        kinetra::StateConstant states[2];
        OffsetPtr<kinetra::StateConstant> stateSlots[2];
        stateSlots[0].Set(&states[0]);
        stateSlots[1].Set(c.nullState ? nullptr : &states[1]);
        kinetra::StateMachineConstant machine;
        machine.m_StateConstantCount = 2;
        machine.m_StateConstantArray.Set(stateSlots);
        machine.m_SynchronizedLayerCount = 0;
        // A single slot serves as an array of one, matching the count of 1 set on the controller.
        OffsetPtr<kinetra::StateMachineConstant> machineSlot;
        machineSlot.Set(c.nullMachine ? nullptr : &machine);
        kinetra::ControllerConstant controller;
        controller.m_StateMachineCount = 1;
        controller.m_StateMachineArray.Set(&machineSlot);
        // The machine and its states are filled in even when the slot is null, but then the check
        // can only report the machine, as it has no way to reach the states.
        EXPECT_STREQ(kinetra::FindControllerConstantFault(controller, UINT32_MAX).c_str(), c.fault);
    }
}
