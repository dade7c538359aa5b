// A controller's stored constant ("m_ControllerSize" and "m_Controller") from a data file: read
// through the converting reader from a stored type tree and data that both come from outside, with
// the old field names registered, then through the streamed reader on the same bytes. Checks that
// nothing crashes, hangs or reads outside the data, that every array the read constant holds is no
// longer than the bytes could hold and can be walked to its end, through every record it reaches,
// and that the constant can be laid out as a blob. A constant without faults then plays: every
// state machine runs a few updates over the constant's default parameters.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/BlobRecordFuzz.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace ControllerConstantFuzz
{
// Holds one controller field as the single stored value, under the name "Base". Both readers go
// through TransferAll, so they ask for the same fields in the same order. WrittenController adds
// the type tree and the writer to that same path, which keeps the seeds' layout in step with what
// is read here.
struct StoredController
{
    kinetra::ControllerConstantField field;

    MemLabelId GetMemoryLabel() const { return kMemTest; }
    template <class TransferFunction> void TransferAll(TransferFunction& transfer) { transfer.Transfer(field, "Base"); }
    void TransferSafeRead(SafeBinaryRead& transfer) { TransferAll(transfer); }
    void TransferRead(StreamedBinaryRead& transfer) { TransferAll(transfer); }
};

// Runs its body on the first call only; later inputs return at the static flag. It has to come
// before the first read, because the converting reader depends on the conversions and the old
// field names set up here.
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    // Get may give null, in which case the old names are left unregistered and the start still
    // succeeds.
    if (TransferNameConversions* renames = TransferNameConversions::Get())
        kinetra::RegisterControllerNameConversions(*renames);
}

using BlobRecordFuzz::CheckArray;

// A pointer array and every record it aims at (a null slot is allowed).
template <class T, class Check>
void CheckPointers(const OffsetPtr<OffsetPtr<T>>& pointers, uint32_t count, size_t bytes, Check check)
{
    // The pointer array itself is checked against its count before the loop follows a slot. In the
    // other order a count larger than the array would make pointers[i] read past the end before
    // the check could report it.
    CheckArray(pointers.Get(), count, bytes);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Null slots are skipped, so the check passed in can take its record by reference without
        // testing it.
        if (const T* record = pointers[i].Get())
            check(*record);
    }
}

void CheckConditions(const OffsetPtr<OffsetPtr<kinetra::ConditionConstant>>& conditions, uint32_t count, size_t bytes)
{
    // The check is empty because a condition is followed no further: the slots are read and the
    // pointers tested, but the records' own fields are not looked at.
    CheckPointers(conditions, count, bytes, [](const kinetra::ConditionConstant&) {});
}

void CheckTransition(const kinetra::TransitionConstant& transition, size_t bytes)
{
    CheckConditions(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, bytes);
}

// Each kind of blend data is optional and tested on its own, not chosen by the node's type, so a
// node that carries several kinds or none is still checked in full. The child indices are checked
// as an array only; their values are not compared with the tree's node count.
void CheckNode(const kinetra::BlendTreeNodeConstant& node, size_t bytes)
{
    CheckArray(node.m_ChildIndices.Get(), node.m_ChildCount, bytes);
    if (const kinetra::Blend1dDataConstant* data = node.m_Blend1dData.Get())
        CheckArray(data->m_ChildThresholdArray.Get(), data->m_ChildCount, bytes);
    if (const kinetra::Blend2dDataConstant* data = node.m_Blend2dData.Get())
    {
        CheckArray(data->m_ChildPositionArray.Get(), data->m_ChildPositionCount, bytes);
        CheckArray(data->m_ChildMagnitudeArray.Get(), data->m_ChildMagnitudeCount, bytes);
        CheckArray(data->m_ChildPairVectorArray.Get(), data->m_ChildPairVectorCount, bytes);
        CheckArray(data->m_ChildPairAvgMagInvArray.Get(), data->m_ChildPairAvgMagInvCount, bytes);
        // The list array must pass before the loop indexes it, since each list then names a
        // further array with a count of its own.
        CheckArray(data->m_ChildNeighborListArray.Get(), data->m_ChildNeighborListCount, bytes);
        for (uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
        {
            const kinetra::MotionNeighborList& list = data->m_ChildNeighborListArray[i];
            CheckArray(list.m_NeighborArray.Get(), list.m_NeighborCount, bytes);
        }
    }
    if (const kinetra::BlendDirectDataConstant* data = node.m_BlendDirectData.Get())
        CheckArray(data->m_ChildBlendEventIDArray.Get(), data->m_ChildBlendEventIDCount, bytes);
}

void CheckState(const kinetra::StateConstant& state, size_t bytes)
{
    // Transitions and blend trees are reached through arrays of pointers, so each record behind
    // them is visited too. The index array between them holds plain values and needs only its
    // length checked.
    CheckPointers(state.m_TransitionConstantArray, state.m_TransitionConstantCount, bytes,
                  [&](const kinetra::TransitionConstant& transition) { CheckTransition(transition, bytes); });
    CheckArray(state.m_BlendTreeConstantIndexArray.Get(), state.m_BlendTreeConstantIndexCount, bytes);
    CheckPointers(state.m_BlendTreeConstantArray, state.m_BlendTreeConstantCount, bytes,
                  [&](const kinetra::BlendTreeConstant& tree)
                  {
                      CheckPointers(tree.m_NodeArray, tree.m_NodeCount, bytes,
                                    [&](const kinetra::BlendTreeNodeConstant& node) { CheckNode(node, bytes); });
                  });
}

// Walks the constant from the top: layers, state machines with their states, any-state transitions
// and selectors, then parameter values and defaults. Every count is held against the same bound,
// the byte count of the stored data, however deep the record lies. A read that left no constant
// passes with nothing checked.
void CheckController(StoredController& stored, size_t bytes)
{
    kinetra::ControllerConstant* controller = stored.field.m_Controller;
    if (controller == nullptr)
        return;
    CheckPointers(controller->m_LayerArray, controller->m_LayerCount, bytes,
                  [&](const kinetra::LayerConstant& layer)
                  {
                      // A layer may have no skeleton mask; null is accepted here.
                      if (const kinetra::SkeletonMask* mask = layer.m_SkeletonMask.Get())
                          CheckArray(mask->m_Data.Get(), mask->m_Count, bytes);
                  });
    CheckPointers(
        controller->m_StateMachineArray, controller->m_StateMachineCount, bytes,
        [&](const kinetra::StateMachineConstant& machine)
        {
            CheckPointers(machine.m_StateConstantArray, machine.m_StateConstantCount, bytes,
                          [&](const kinetra::StateConstant& state) { CheckState(state, bytes); });
            CheckPointers(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount, bytes,
                          [&](const kinetra::TransitionConstant& transition) { CheckTransition(transition, bytes); });
            CheckPointers(machine.m_SelectorStateConstantArray, machine.m_SelectorStateConstantCount, bytes,
                          [&](const kinetra::SelectorStateConstant& selector)
                          {
                              CheckPointers(selector.m_TransitionConstantArray, selector.m_TransitionConstantCount,
                                            bytes,
                                            [&](const kinetra::SelectorTransitionConstant& transition)
                                            {
                                                CheckConditions(transition.m_ConditionConstantArray,
                                                                transition.m_ConditionConstantCount, bytes);
                                            });
                          });
        });
    if (const kinetra::ValueArrayConstant* values = controller->m_Values.Get())
        CheckArray(values->m_ValueArray.Get(), values->m_Count, bytes);
    // The defaults keep one array and one count per kind of value, so a wrong count in one kind is
    // found separately from the others.
    if (const kinetra::ValueArray* defaults = controller->m_DefaultValues.Get())
    {
        CheckArray(defaults->m_PositionValues.Get(), defaults->m_PositionCount, bytes);
        CheckArray(defaults->m_QuaternionValues.Get(), defaults->m_QuaternionCount, bytes);
        CheckArray(defaults->m_ScaleValues.Get(), defaults->m_ScaleCount, bytes);
        CheckArray(defaults->m_FloatValues.Get(), defaults->m_FloatCount, bytes);
        CheckArray(defaults->m_IntValues.Get(), defaults->m_IntCount, bytes);
        CheckArray(defaults->m_BoolValues.Get(), defaults->m_BoolCount, bytes);
    }
    // The measured size is dropped; the call is made to have the whole constant laid out once. It
    // comes last so that a bad count is met by the array checks above first.
    kinetra::MeasureControllerConstant(*controller);
}

// Sends nothing and stays active, so that every transition list is scanned.
class SilentPlayer final : public kinetra::StateMachineBehaviourPlayer
{
public:
    bool IsActive() const override { return true; }
    bool HasBehaviours() const override { return false; }
    bool SendsOnMainThread() const override { return false; }
    void SendStateMachineMessage(int32_t, uint32_t, int32_t) override {}
};

// Runs after CheckController, on constants that the fault finder accepts. Arbitrary data may well
// describe a broken controller, so a fault ends the function quietly instead of failing the run.
void PlayController(StoredController& stored)
{
    kinetra::ControllerConstant* controller = stored.field.m_Controller;
    // The null test must stay on the left, as the fault finder is handed the dereferenced
    // constant. It also gets the stored size, so the size field counts as part of what is judged.
    if (controller == nullptr || !kinetra::FindControllerConstantFault(*controller, stored.field.m_ControllerSize).empty())
        return;
    // Memory and workspace are both created in this arena and nothing here frees them one by one,
    // so the arena has to outlive the loop.
    kinetra::memory::ChainedAllocator arena(kMemTest);
    kinetra::ControllerMemory* memory = kinetra::CreateControllerMemory(*controller, arena);
    kinetra::ControllerWorkspace* workspace = kinetra::CreateControllerWorkspace(*controller, arena);
    SilentPlayer player;
    // The memory is created once, outside the loop, so what one update leaves in it is what the
    // next starts from. Four updates of 0.25 make 1.0 of time in total. All machines take a turn
    // in each update before the next begins.
    for (int32_t update = 0; update < 4; ++update)
        for (uint32_t i = 0; i < controller->m_StateMachineCount; ++i)
        {
            const kinetra::StateMachineConstant* machine = controller->m_StateMachineArray[i].Get();
            kinetra::StateMachineMemory* machineMemory = memory->m_StateMachineMemory[i].Get();
            // The pointer checks allow a null slot in the machine list, so one is passed over here
            // as well.
            if (machine == nullptr || machineMemory == nullptr)
                continue;
            kinetra::StateMachineWorkspace& machineWorkspace = *workspace->m_StateMachineWorkspace[i];
            // The parameter list and the trigger reset array belong to the controller, not to one
            // machine: each machine's workspace is pointed at the same ones before it is
            // evaluated.
            machineWorkspace.m_Parameters = controller->m_Values.Get();
            machineWorkspace.m_TriggerResetArray = workspace->m_TriggerResetArray;
            machineWorkspace.m_TriggerResetCount = workspace->m_TriggerResetCount;
            kinetra::StateMachineInput input;
            input.m_DeltaTime = 0.25f;
            // All machines share this one set of parameter values, so a change made to it while
            // evaluating one machine is seen by those after it.
            input.m_Values = memory->m_Values.Get();
            input.m_BehaviourPlayer = &player;
            kinetra::EvaluateStateMachine(*machine, input, *workspace->m_StateMachineOutput[i], *machineMemory,
                                          machineWorkspace);
        }
}
} // namespace ControllerConstantFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    ControllerConstantFuzz::InitializeOnce();
    StoredInput input;
    // The input is split once and both reads below use the same parts.
    TakeStoredInput(data, size, input);
    {
        // Each reader fills a fresh object in its own block, so nothing from this read is left
        // over in the next. The order inside is fixed: read, check the arrays, then play, because
        // playing follows the arrays that the check has walked.
        ControllerConstantFuzz::StoredController streamed;
        StreamedReadInto(streamed, input);
        ControllerConstantFuzz::CheckController(streamed, input.bytes.size());
        ControllerConstantFuzz::PlayController(streamed);
    }
    {
        ControllerConstantFuzz::StoredController safe;
        SafeReadInto(safe, input);
        ControllerConstantFuzz::CheckController(safe, input.bytes.size());
        ControllerConstantFuzz::PlayController(safe);
    }
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <cstring>

namespace ControllerConstantFuzz
{
// What the seed writer stores: a constant from the test writer, with its measured size.
struct WrittenController : StoredController
{
    void TransferTypeTree(GenerateTypeTree& transfer) { TransferAll(transfer); }
    void TransferWrite(StreamedBinaryWrite& transfer) { TransferAll(transfer); }
};
} // namespace ControllerConstantFuzz

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    using AnimationDataWriter::NameID;
    LLVMFuzzerInitialize(&argc, &argv);
    ControllerConstantFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    kinetra::memory::ChainedAllocator arena(kMemTest);
    bool ok = true;

    // Every kind of record: parameters of four kinds, a blend tree of 1D, 2D and direct nodes, two
    // states, transitions with conditions, an entry selector and both layer masks.
    AnimationDataWriter::ControllerDescription description;
    description.parameters = {{"Speed", kinetra::ValueType::kFloat, 0.5f},
                              {"Count", kinetra::ValueType::kInt, 3},
                              {"Jump", kinetra::ValueType::kTrigger, 0},
                              {"Grounded", kinetra::ValueType::kBool, 1}};
    AnimationDataWriter::BlendTreeWriter tree(arena);
    // The child lists name nodes by the order they are added: this node is 0 with children 1 (2D)
    // and 2 (direct), and both of those share the leaves 3 and 4 added last.
    tree.Set1D(tree.AddNode(kinetra::BlendTreeType::kSimple1D, {1, 2}, NameID("Speed")), {0, 1});
    tree.Set2D(tree.AddNode(kinetra::BlendTreeType::kFreeformDirectional2D, {3, 4}, NameID("Speed"), NameID("Count")),
               {{0, 1}, {1, 0}}, true);
    tree.SetDirect(tree.AddNode(kinetra::BlendTreeType::kDirect, {3, 4}), {NameID("Speed"), NameID("Count")}, false);
    tree.AddLeaf(0);
    tree.AddLeaf(1);
    description.state.name = "Idle";
    description.state.blendTree = tree.Build();
    description.state.transitions = {{1, 0.25f, 0, 0.9f, true, 0, {{3, "Speed", 0.5f, 0}}, false, ""}};
    AnimationDataWriter::StateDescription run;
    run.name = "Run";
    description.moreStates = {run};
    description.anyStateTransitions = {{0, 0.1f, 0, 0.9f, false, 1, {{1, "Jump"}}, false, ""}};
    description.entryDestinations = {0};
    description.skeletonMask = {{"Hips", 1}};
    kinetra::ControllerConstant* controller = AnimationDataWriter::WriteController(description, arena);
    kinetra::AddDefaultControllerTargets(*controller, arena);
    ControllerConstantFuzz::WrittenController written;
    written.field.m_Controller = controller;
    // Measured after the default targets are added, so that the size covers them. The size is
    // stored with the constant and is what the fault finder later receives.
    written.field.m_ControllerSize = kinetra::MeasureControllerConstant(*controller);
    TypeTree typeTree;
    Bytes stored;
    DescribeAndWrite(written, typeTree, stored);
    // WriteSeed stands left of && here and below, so a failed seed does not stop the others from
    // being written, while ok stays false once one has failed.
    ok = WriteSeed(folder, "seed-controller", MakeSeed(typeTree, stored)) && ok;
    // The tree still describes the whole constant, but the data ends halfway, so a reader runs out
    // of bytes in the middle.
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(typeTree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(typeTree, stored, {}, 1)) && ok;
    // After the blob size: the layer count, made huge.
    Bytes huge = stored;
    // 2147483632, just under the largest signed 32-bit value, so it is huge but positive whether
    // taken as signed or unsigned. The same number serves as the blob size below.
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 4, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(typeTree, huge)) && ok;
    // A blob size far beyond the data.
    Bytes hugeSize = stored;
    std::memcpy(hugeSize.data(), &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-size", MakeSeed(typeTree, hugeSize)) && ok;
    // Near a fuzzing find (a state machine listing a null state): the state list's element stored
    // under a type of another name, so that the converting reader reads no state of it while the
    // layers and state machines read.
    TypeTree foreignStates;
    // Works on a copy, so the tree behind the other seeds keeps its type names.
    foreignStates.GetData().CopyFrom(typeTree.GetData());
    TypeTreeData& foreignData = foreignStates.GetData();
    int stateListLevel = -1;
    // The nodes are a flat list in which a child follows its parent at a deeper level. Once the
    // state list is found, say at level 9, nodes at level 10 and below belong to it, and the next
    // node at level 9 or less ends the search. Only the first matching element is renamed.
    for (TypeTreeNode& node : foreignData.m_Nodes)
    {
        const char* name = TypeTree_GetString(foreignData, node.m_NameStrOffset);
        if (stateListLevel < 0 && std::strcmp(name, "m_StateConstantArray") == 0)
            stateListLevel = node.m_Level;
        else if (stateListLevel >= 0 && node.m_Level <= stateListLevel)
            break;
        else if (stateListLevel >= 0 && std::strcmp(name, "data") == 0 &&
                 std::strcmp(TypeTree_GetString(foreignData, node.m_TypeStrOffset), "OffsetPtr") == 0)
        {
            TypeTree_SetNodeTypeName(foreignData, node, "ForeignPtr");
            break;
        }
    }
    ok = WriteSeed(folder, "seed-foreign-state-type", MakeSeed(foreignStates, stored)) && ok;
    // The constant lives in the arena, so the field lets go of it before written is destroyed.
    written.field.m_Controller = nullptr;

    // No constant at all: a default one is stored.
    ControllerConstantFuzz::WrittenController empty;
    TypeTree emptyTree;
    Bytes emptyStored;
    DescribeAndWrite(empty, emptyTree, emptyStored);
    ok = WriteSeed(folder, "seed-empty", MakeSeed(emptyTree, emptyStored)) && ok;
    return ok ? 0 : 1;
}
#endif
