// The controller constant in every transfer backend: streamed and converting round trips of a
// controller with every kind of record, the type tree, older names and versions with their
// conversions, defaults for what old data lacks, and damaged streams.
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/Tests/BlobTransferTestSupport.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace kinetra;
using namespace BlobTransferTestSupport;

namespace ControllerTransferTestsDetail
{
using AnimationDataWriter::NameID;
// A controller with a record of every kind, written into an arena as a loaded one lives: parameters
// of four kinds, a state whose blend tree holds 1D, 2D and direct nodes, a second state, state and
// any-state transitions with conditions, an entry selector and both layer masks.
class StoredController
{
public:
    // Everything the description names ends up in m_Arena and field only points into it, so
    // field.m_Controller may be used only while this object lives.
    StoredController() : m_Arena(kMemTest)
    {
        AnimationDataWriter::ControllerDescription description;
        // Speed and Turn drive the blend nodes, and Speed, Grounded and Jump the conditions. Count
        // is named by no node or condition and supplies the int value among the defaults.
        description.parameters = {{"Speed", ValueType::kFloat, 0.5f},
                                  {"Count", ValueType::kInt, 3},
                                  {"Jump", ValueType::kTrigger, 0},
                                  {"Grounded", ValueType::kBool, 1},
                                  {"Turn", ValueType::kFloat, -0.25f}};
        description.layerDefaultWeight = 0.75f;
        AnimationDataWriter::BlendTreeWriter tree(m_Arena);
        // Child indices name nodes by the order in which they are added, so they point ahead to
        // nodes not yet there. The root, node 0, blends nodes 1 and 2; node 1 takes leaves 3 and
        // 4, node 2 takes leaves 5 and 6. Adding a node in between would shift every index after
        // it.
        tree.Set1D(tree.AddNode(BlendTreeType::kSimple1D, {1, 2}, NameID("Speed")), {0, 1});
        tree.Set2D(tree.AddNode(BlendTreeType::kFreeformCartesian2D, {3, 4}, NameID("Speed"), NameID("Turn")),
                   {{0, 1}, {1, 0}}, false);
        tree.SetDirect(tree.AddNode(BlendTreeType::kDirect, {5, 6}), {NameID("Speed"), NameID("Turn")}, true);
        // Four leaves close the tree as nodes 3 to 6. Their second argument runs 1, 2, 3, 4 and
        // only clip 2, which is node 5, is mirrored, so leaves read back in the wrong order would
        // show in the description.
        for (uint32_t clip = 0; clip < 4; ++clip)
            tree.AddLeaf(clip, 1.0f + clip).m_Mirror = clip == 2;
        description.state.name = "Idle";
        description.state.blendTree = tree.Build();
        // Two conditions on one transition exercise a pointer array with more than one element.
        // The second gives only its mode and parameter and leaves the rest to the defaults of its
        // description.
        description.state.transitions = {{1, 0.3f, 0.1f, 0.75f, true, 2, {{3, "Speed", 0.1f, 0}, {1, "Grounded"}}, false, ""}};
        AnimationDataWriter::StateDescription run;
        run.name = "Run";
        run.speed = 1.5f;
        run.cycleOffset = 0.25f;
        // The empty list in the place of the conditions makes this transition carry a pointer
        // array of length zero through each backend.
        run.transitions = {{0, 0.2f, 0, 0.5f, true, 0, {}, false, ""}};
        description.moreStates = {run};
        description.anyStateTransitions = {{1, 0.1f, 0, 0.9f, false, 1, {{2, "Jump"}}, false, ""}};
        description.entryDestinations = {0, 1};
        description.bodyMaskWord0 = 0x5;
        // The two elements have unlike weights, so swapping them or dropping one changes the
        // description.
        description.skeletonMask = {{"Hips", 1}, {"Hips/Spine", 0.5f}};
        field.m_Controller = AnimationDataWriter::WriteController(description, m_Arena);
        // A null pointer is stored as a default record and comes back as one, so a source that
        // kept nulls would describe itself differently from what is read. The targets are added to
        // the source before any test describes or writes it.
        AddDefaultControllerTargets(*field.m_Controller, m_Arena);
        // This has to follow the last addition to the constant. The size is what a reader
        // reserves, and the round trip expects the whole constant to fit one block of exactly this
        // many bytes.
        field.m_ControllerSize = MeasureControllerConstant(*field.m_Controller);
    }
    // m_Arena is declared after field and is therefore destroyed before it. Clearing the pointer
    // here, ahead of both, keeps field from being destroyed while it still points into released
    // memory.
    ~StoredController() { field.m_Controller = nullptr; }
    // A copy would hold a pointer into the arena of the object it was copied from and dangle once
    // that one is gone.
    StoredController(const StoredController&) = delete;
    StoredController& operator=(const StoredController&) = delete;

    // The tests write this member directly. Its own allocator plays no part here, because the
    // constant was placed in m_Arena.
    ControllerConstantField field;

private:
    memory::ChainedAllocator m_Arena;
};

// Prints the name, the count and then the elements, so arrays of different length differ even
// where their common elements agree. The root's thresholds give " thresholds[2]: 0 1". With a
// count of zero values is never read and may be null.
template <class T> void ShowControllerArray(std::ostringstream& out, const char* name, const T* values, uint32_t count)
{
    out << ' ' << name << '[' << count << "]:";
    for (uint32_t i = 0; i < count; ++i)
    {
        // The choice is made at compile time, so the structs need no stream operator of their own
        // and the last branch is compiled only for element types that have one. Floats appear with
        // the stream's default six significant digits; exact equality is left to the byte
        // comparisons in the tests.
        if constexpr (std::is_same_v<T, float2>)
            out << " (" << values[i].x << ' ' << values[i].y << ')';
        else if constexpr (std::is_same_v<T, float4>)
            out << " (" << values[i].x << ' ' << values[i].y << ' ' << values[i].z << ' ' << values[i].w << ')';
        else if constexpr (std::is_same_v<T, ValueConstant>)
            out << " {" << values[i].m_ID << ' ' << values[i].m_Type << ' ' << values[i].m_Index << '}';
        else if constexpr (std::is_same_v<T, SkeletonMaskElement>)
            out << " {" << values[i].m_PathHash << ' ' << values[i].m_Weight << '}';
        else
            out << ' ' << values[i];
    }
}

// These declarations must stand before ShowPointers. Inside that template a call to Show depends
// on T, and overloads declared later would be found only through the namespaces of the argument
// types, to which this detail namespace does not belong.
void Show(std::ostringstream& out, const ConditionConstant* condition);
void Show(std::ostringstream& out, const TransitionConstant* transition);
void Show(std::ostringstream& out, const SelectorTransitionConstant* transition);
void Show(std::ostringstream& out, const SelectorStateConstant* selector);
void Show(std::ostringstream& out, const BlendTreeNodeConstant* node);
void Show(std::ostringstream& out, const BlendTreeConstant* tree);
void Show(std::ostringstream& out, const StateConstant* state);
void Show(std::ostringstream& out, const StateMachineConstant* stateMachine);
void Show(std::ostringstream& out, const LayerConstant* layer);

void Show(std::ostringstream& out, const ConditionConstant* condition)
{
    // A null pointer gets words of its own, so it never looks like a record that holds defaults.
    // The other overloads do the same.
    if (condition == nullptr)
        out << " no condition";
    else
        out << " condition " << condition->m_ConditionMode << ' ' << condition->m_EventID << ' '
            << condition->m_EventThreshold << ' ' << condition->m_ExitTime;
}

// Prints an array of offset pointers by handing each target to the Show overload for its type.
// Null elements are passed on, since each overload accepts null. With a count of zero the array
// pointer itself may be null.
template <class T> void ShowPointers(std::ostringstream& out, const char* name, const OffsetPtr<T>* pointers,
                                     uint32_t count)
{
    out << ' ' << name << '[' << count << "]:";
    for (uint32_t i = 0; i < count; ++i)
        Show(out, pointers[i].Get());
}

void Show(std::ostringstream& out, const TransitionConstant* transition)
{
    if (transition == nullptr)
    {
        out << " no transition";
        return;
    }
    ShowPointers(out, "conditions", transition->m_ConditionConstantArray.Get(), transition->m_ConditionConstantCount);
    // Flags printed side by side need no separator, because a bool prints as a single 0 or 1: "10"
    // can only mean that the first is set and the second is not.
    out << ' ' << transition->m_DestinationState << ' ' << transition->m_FullPathID << ' ' << transition->m_ID << ' '
        << transition->m_UserID << ' ' << transition->m_TransitionDuration << ' ' << transition->m_TransitionOffset
        << ' ' << transition->m_ExitTime << ' ' << transition->m_HasExitTime << transition->m_HasFixedDuration << ' '
        << transition->m_InterruptionSource << ' ' << transition->m_OrderedInterruption
        << transition->m_CanTransitionToSelf;
}

void Show(std::ostringstream& out, const SelectorTransitionConstant* transition)
{
    if (transition == nullptr)
        out << " no selector transition";
    else
    {
        // The destination goes first and the conditions after it, the order in which the type tree
        // lists the stored fields.
        out << " to " << transition->m_Destination;
        ShowPointers(out, "conditions", transition->m_ConditionConstantArray.Get(),
                     transition->m_ConditionConstantCount);
    }
}

void Show(std::ostringstream& out, const SelectorStateConstant* selector)
{
    if (selector == nullptr)
    {
        out << " no selector";
        return;
    }
    // The pointer array is printed under the name "selector", and each entry then starts with " to
    // " and its destination.
    ShowPointers(out, "selector", selector->m_TransitionConstantArray.Get(), selector->m_TransitionConstantCount);
    out << ' ' << selector->m_FullPathID << ' ' << selector->m_IsEntry;
}

void Show(std::ostringstream& out, const BlendTreeNodeConstant* node)
{
    if (node == nullptr)
    {
        out << " no node";
        return;
    }
    out << " node " << node->m_BlendType << ' ' << node->m_BlendEventID << ' ' << node->m_BlendEventYID;
    ShowControllerArray(out, "children", node->m_ChildIndices.Get(), node->m_ChildCount);
    // Each kind of blend data is reported by whether its pointer is set and not by m_BlendType, so
    // a reader that fills in data of the wrong kind, or loses it, changes the text.
    if (const Blend1dDataConstant* data = node->m_Blend1dData.Get())
        ShowControllerArray(out, "thresholds", data->m_ChildThresholdArray.Get(), data->m_ChildCount);
    else
        out << " no 1D";
    if (const Blend2dDataConstant* data = node->m_Blend2dData.Get())
    {
        // The four arrays carry their own counts, because they need not agree: pairs belong to two
        // children each and can outnumber the positions.
        ShowControllerArray(out, "positions", data->m_ChildPositionArray.Get(), data->m_ChildPositionCount);
        ShowControllerArray(out, "magnitudes", data->m_ChildMagnitudeArray.Get(), data->m_ChildMagnitudeCount);
        ShowControllerArray(out, "pairs", data->m_ChildPairVectorArray.Get(), data->m_ChildPairVectorCount);
        ShowControllerArray(out, "inverse", data->m_ChildPairAvgMagInvArray.Get(), data->m_ChildPairAvgMagInvCount);
        out << " lists[" << data->m_ChildNeighborListCount << "]:";
        // The neighbour lists are arrays inside an array, the deepest nesting in the controller.
        // The outer count is printed by hand and each inner list then brings its own, so moving a
        // neighbour from one list to the next is visible.
        for (uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
        {
            const MotionNeighborList& list = data->m_ChildNeighborListArray[i];
            ShowControllerArray(out, "neighbours", list.m_NeighborArray.Get(), list.m_NeighborCount);
        }
    }
    else
        out << " no 2D";
    if (const BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
    {
        ShowControllerArray(out, "direct", data->m_ChildBlendEventIDArray.Get(), data->m_ChildBlendEventIDCount);
        out << ' ' << data->m_NormalizedBlendValues;
    }
    else
        out << " no direct";
    out << ' ' << node->m_ClipID << ' ' << node->m_Duration << ' ' << node->m_CycleOffset << ' ' << node->m_Mirror;
}

void Show(std::ostringstream& out, const BlendTreeConstant* tree)
{
    if (tree == nullptr)
        out << " no tree";
    else
        ShowPointers(out, "nodes", tree->m_NodeArray.Get(), tree->m_NodeCount);
}

void Show(std::ostringstream& out, const StateConstant* state)
{
    if (state == nullptr)
    {
        out << " no state";
        return;
    }
    ShowPointers(out, "transitions", state->m_TransitionConstantArray.Get(), state->m_TransitionConstantCount);
    // The index array and the array of trees are printed apart, because their lengths are
    // independent.
    ShowControllerArray(out, "motions", state->m_BlendTreeConstantIndexArray.Get(), state->m_BlendTreeConstantIndexCount);
    ShowPointers(out, "trees", state->m_BlendTreeConstantArray.Get(), state->m_BlendTreeConstantCount);
    // The four flags at the end form one group, such as "1100" for feet IK and default writing on,
    // loop and mirror off.
    out << ' ' << state->m_NameID << ' ' << state->m_PathID << ' ' << state->m_FullPathID << ' ' << state->m_TagID
        << ' ' << state->m_SpeedParamID << ' ' << state->m_MirrorParamID << ' ' << state->m_CycleOffsetParamID << ' '
        << state->m_TimeParamID << ' ' << state->m_Speed << ' ' << state->m_CycleOffset << ' ' << state->m_IKOnFeet
        << state->m_WriteDefaultValues << state->m_Loop << state->m_Mirror;
}

void Show(std::ostringstream& out, const StateMachineConstant* stateMachine)
{
    if (stateMachine == nullptr)
    {
        out << " no state machine";
        return;
    }
    ShowPointers(out, "states", stateMachine->m_StateConstantArray.Get(), stateMachine->m_StateConstantCount);
    ShowPointers(out, "any", stateMachine->m_AnyStateTransitionConstantArray.Get(),
                 stateMachine->m_AnyStateTransitionConstantCount);
    ShowPointers(out, "selectors", stateMachine->m_SelectorStateConstantArray.Get(),
                 stateMachine->m_SelectorStateConstantCount);
    out << ' ' << stateMachine->m_DefaultState << ' ' << stateMachine->m_SynchronizedLayerCount;
}

void Show(std::ostringstream& out, const LayerConstant* layer)
{
    if (layer == nullptr)
    {
        out << " no layer";
        return;
    }
    out << " layer " << layer->m_StateMachineIndex << ' ' << layer->m_StateMachineSynchronizedLayerIndex << ' '
        << layer->m_BodyMask.word0 << ' ' << layer->m_BodyMask.word1 << ' ' << layer->m_BodyMask.word2;
    // A missing mask and a mask of no elements are told apart: the first prints " no mask", the
    // second " mask[0]:". The test of null pointers rests on that difference between the written
    // and the read record.
    if (const SkeletonMask* mask = layer->m_SkeletonMask.Get())
        ShowControllerArray(out, "mask", mask->m_Data.Get(), mask->m_Count);
    else
        out << " no mask";
    out << ' ' << layer->m_Binding << ' ' << layer->m_LayerBlendingMode << ' ' << layer->m_DefaultWeight << ' '
        << layer->m_IKPass << layer->m_SyncedLayerAffectsTiming;
}

// Every value the constant reaches, read through its offsets.
std::string DescribeController(const ControllerConstant& controller)
{
    // The text holds values and counts but no addresses, so constants that lie in different memory
    // can be compared as strings. That is how the tests check streamed, converted and block-copied
    // constants against the source.
    std::ostringstream out;
    ShowPointers(out, "layers", controller.m_LayerArray.Get(), controller.m_LayerCount);
    ShowPointers(out, "machines", controller.m_StateMachineArray.Get(), controller.m_StateMachineCount);
    if (const ValueArrayConstant* values = controller.m_Values.Get())
        ShowControllerArray(out, "values", values->m_ValueArray.Get(), values->m_Count);
    else
        out << " no values";
    // The defaults are grouped by type, each group with its own count, so a value that lands in
    // the wrong group alters two counts.
    if (const ValueArray* defaults = controller.m_DefaultValues.Get())
    {
        ShowControllerArray(out, "positions", defaults->m_PositionValues.Get(), defaults->m_PositionCount);
        ShowControllerArray(out, "quaternions", defaults->m_QuaternionValues.Get(), defaults->m_QuaternionCount);
        ShowControllerArray(out, "scales", defaults->m_ScaleValues.Get(), defaults->m_ScaleCount);
        ShowControllerArray(out, "floats", defaults->m_FloatValues.Get(), defaults->m_FloatCount);
        ShowControllerArray(out, "ints", defaults->m_IntValues.Get(), defaults->m_IntCount);
        ShowControllerArray(out, "bools", defaults->m_BoolValues.Get(), defaults->m_BoolCount);
    }
    else
        out << " no defaults";
    return out.str();
}

// The record a pointer array's first element aims at: vector > Array > data (OffsetPtr) > data.
TypeTreeIterator FirstPointee(const TypeTreeIterator& vector)
{
    // For m_LayerArray the steps lead to its Array, to the element, which is an OffsetPtr, and to
    // that pointer's own data, the LayerConstant. The tree describes the element type once, so
    // there is nothing to index.
    return NamedChild(NamedChild(NamedChild(vector, "Array"), "data"), "data");
}

// One record of type T at the root of a blob, read into its own arena.
template <class T> struct BlobRoot
{
    // Points either to a record the test placed itself or to one read into allocator. This struct
    // has no destructor that frees it, so a record placed by hand must lie in memory that outlives
    // its use.
    T* root = nullptr;
    uint32_t size = 0;
    memory::ChainedAllocator allocator{kMemTest};
    // OldRoot returns the same string, so data written from either struct has the same root type
    // and the two differ only below it.
    static const char* GetTypeString() { return "BlobRoot"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The record and its size are passed under the names that OldRoot stores, which is what
        // lets the converting reader match the two.
        TransferBlobField(transfer, root, size, allocator, "m_Root", "m_Size");
    }
};

// Data as older versions stored it, under the same root.
template <class T> struct OldRoot
{
    // This stays 0 in all the old data here, so those reads must succeed without a useful size to
    // reserve memory by.
    uint32_t size = 0;
    T root;
    static const char* GetTypeString() { return "BlobRoot"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The size precedes the record, in the same order as in the stream of a current blob.
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(root, "m_Root");
    }
};

// Writes old data and reads it into a current type. The tree must come from the very object that
// was written, because the converting reader finds fields, types and versions in it and not in the
// bytes.
template <class Old, class Read> void ReadOldController(Old& old, Read& read)
{
    const StreamBytes bytes = WriteStream(old);
    TypeTree tree;
    GenerateValueTree(old, tree);
    // Only an upper bound is checked. The converting reader may pass over stored fields the
    // current type lacks, so the number of bytes it reports need not equal the stream's length.
    EXPECT_LE(SafeReadStream(read, tree, bytes), bytes.size());
}

struct OldLayer
{
    float m_DefaultWeight = 0.25f;
    // Current layers call this m_StateMachineSynchronizedLayerIndex. The value 2 has to arrive
    // there through the name conversion.
    uint32_t m_StateMachineMotionSetIndex = 2;
    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    }
};

struct OldController
{
    // Current controllers name this array m_LayerArray. Nothing else is stored, so the state
    // machines and both value records must come from the defaults.
    dynamic_array<OldPointer<OldLayer>> m_HumanLayerArray{kMemTest};
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_HumanLayerArray, "m_HumanLayerArray");
    }
};

struct OldTransition
{
    // The only stored field, with a value that the test can recognise; whatever else the read
    // transition holds is a default.
    uint32_t m_DestinationState = 7;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DestinationState, "m_DestinationState");
    }
};

// The type tree describes an array's elements by a default one, so each stored version is a type.
struct OldNode
{
    uint32_t m_ClipID = 0;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Declaring version 2 keeps these nodes out of the conversion for version 1, which expects
        // thresholds on the node itself.
        transfer.SetVersion(2);
        transfer.Transfer(m_ClipID, "m_ClipID");
    }
};

// This type sets no version and so counts as version 1. Its thresholds lie directly on the node,
// where the current layout reaches them through m_Blend1dData.
struct OldNodeVersion1
{
    uint32_t m_ClipID = 0;
    dynamic_array<float> m_ChildThresholdArray{kMemTest};
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

// A leaf stored with nothing but its duration.
struct OldBareLeaf
{
    float m_Duration = 2.0f;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // At version 2 no thresholds are expected on the node, so reading must leave m_Blend1dData
        // null.
        transfer.SetVersion(2);
        transfer.Transfer(m_Duration, "m_Duration");
    }
};

struct OldTree
{
    dynamic_array<OldPointer<OldNode>> m_NodeArray{kMemTest};
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NodeArray, "m_NodeArray");
    }
};

struct OldLeafInfo
{
    // A clip identifier's position in this list, added to m_IndexOffset, gives the index that
    // replaces it in the leaves of a version-2 state.
    dynamic_array<uint32_t> m_IDArray{kMemTest};
    uint32_t m_IndexOffset = 0;
    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_IDArray, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

struct OldState
{
    // A plain member can choose the version here because the state sits at the root, where the
    // tree is made from the object itself. Inside an array the tree would see a default element
    // and miss a changed value.
    int16_t version = 2;
    uint32_t m_ID = 0;
    // The same 0.5 is stored in each state case, so an expected 0 can come only from the
    // conversion of version 1.
    float m_CycleOffset = 0.5f;
    dynamic_array<OldPointer<OldTree>> m_BlendTreeConstantArray{kMemTest};
    dynamic_array<OldLeafInfo> m_LeafInfoArray{kMemTest};
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is set ahead of the fields, so it is known by the time they are written,
        // described or read.
        transfer.SetVersion(version);
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        // The current state has no such field, as its type tree shows. The table is read only to
        // convert the clip identifiers.
        transfer.Transfer(m_LeafInfoArray, "m_LeafInfoArray");
    }
};

// Builds one table entry. LeafInfo({a, b}, 4) gives a the index 4 + 0 = 4 and b the index 4 + 1 =
// 5.
OldLeafInfo LeafInfo(std::vector<uint32_t> ids, uint32_t offset)
{
    OldLeafInfo info;
    for (uint32_t id : ids)
        info.m_IDArray.push_back(id);
    info.m_IndexOffset = offset;
    return info;
}

// Collects the clip of each node in the state's first tree, in node order. A state with no tree,
// or whose first tree pointer is null, gives an empty list; the nodes themselves must not be null.
std::vector<uint32_t> ClipIDs(const StateConstant& state)
{
    std::vector<uint32_t> ids;
    const BlendTreeConstant* tree = state.m_BlendTreeConstantCount != 0 ? state.m_BlendTreeConstantArray[0].Get()
                                                                        : nullptr;
    for (uint32_t n = 0; tree != nullptr && n < tree->m_NodeCount; ++n)
        ids.push_back(tree->m_NodeArray[n]->m_ClipID);
    return ids;
}
} // namespace ControllerTransferTestsDetail

using namespace ControllerTransferTestsDetail;

TEST(ControllerConstant, EqualsItsStreamedBytesWhenWrittenReadAndWrittenInEveryReader)
{
    // The checks run from one source through both readers. Values are compared as text, which
    // shows where a difference lies, and then as rewritten bytes, which catch what the text
    // rounds.
    StoredController source;
    const std::string described = DescribeController(*source.field.m_Controller);
    const StreamBytes first = WriteStream(source.field);

    ControllerConstantField streamed;
    // The streamed reader knows the layout from the type alone, so it must consume each byte.
    // Stopping short would mean that writing and reading disagree about the fields or their
    // alignment.
    EXPECT_EQ(ReadStream(streamed, first), first.size());
    ASSERT_NE(streamed.m_Controller, nullptr);
    EXPECT_EQ(DescribeController(*streamed.m_Controller), described);
    EXPECT_EQ(WriteStream(streamed), first) << "streamed read";

    TypeTree tree;
    GenerateValueTree(source.field, tree);
    ControllerConstantField safe;
    // Here the stored tree matches the current type, so the converting reader has nothing to
    // convert and must end with the same constant as the streamed one.
    EXPECT_LE(SafeReadStream(safe, tree, first), first.size());
    ASSERT_NE(safe.m_Controller, nullptr);
    EXPECT_EQ(DescribeController(*safe.m_Controller), described);
    EXPECT_EQ(WriteStream(safe), first) << "converting reader";

    // The read constant fits the block its stored size reserved.
    EXPECT_EQ(streamed.m_ControllerSize, source.field.m_ControllerSize);
    // A second block would mean that the reader needed more memory than the stored size promised,
    // and so that the measuring and the reading disagree.
    const memory::ChainedAllocator::Block* head = streamed.m_Allocator.GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->next, nullptr) << "the constant lies in one block";
    EXPECT_EQ(head->payloadSize, source.field.m_ControllerSize);

    // A block copy of the read constant reads the same through its offsets.
    size_t size = 0;
    // The copy can be cast and read at its new address because its pointers are offsets. Its size
    // must equal the measured one, which ties building a blob to the same layout rules as reading
    // a stream.
    void* blob = BuildBlob(*safe.m_Controller, kMemTest, size);
    EXPECT_EQ(size, source.field.m_ControllerSize);
    EXPECT_EQ(DescribeController(*static_cast<const ControllerConstant*>(blob)), described);
    // The blob belongs to the caller and is released with the label it was built with, after its
    // last use in the comparison above.
    FreeWithLabel(blob, kMemTest);
}

TEST(ControllerConstant, WritesDefaultRecordsForNullPointersWithoutChangingTheRecord)
{
    // A layer without a skeleton mask, a controller without values: the stored form holds an empty
    // mask and empty value records, and what is read back has them.
    memory::ChainedAllocator arena(kMemTest);
    BlobRoot<ControllerConstant> written;
    // The arena is declared before written, so the record's memory outlasts the struct that points
    // to it.
    written.root = new (arena.Allocate(sizeof(ControllerConstant), 16)) ControllerConstant;
    LayerConstant layer;
    OffsetPtr<LayerConstant> slot;
    // The offsets lead from the arena to locals on the stack, which works only while layer and
    // slot stay in place and alive; both last until the test ends.
    slot.Set(&layer);
    written.root->m_LayerCount = 1;
    written.root->m_LayerArray.Set(&slot);
    const StreamBytes bytes = WriteStream(written);
    // The empty records exist in the stream alone. If the writer put them into the source, writing
    // would change its input and the constant would then point to memory it does not hold.
    EXPECT_EQ(layer.m_SkeletonMask.Get(), nullptr) << "writing leaves the record as it was";
    EXPECT_EQ(written.root->m_Values.Get(), nullptr);

    BlobRoot<ControllerConstant> read;
    EXPECT_EQ(ReadStream(read, bytes), bytes.size());
    ASSERT_NE(read.root, nullptr);
    ASSERT_EQ(read.root->m_LayerCount, 1u);
    const LayerConstant& readLayer = *read.root->m_LayerArray[0];
    ASSERT_NE(readLayer.m_SkeletonMask.Get(), nullptr);
    EXPECT_EQ(readLayer.m_SkeletonMask->m_Count, 0u);
    // Set by the layer's default and carried through the stream, so the layer itself was read and
    // not only its mask.
    EXPECT_TRUE(readLayer.m_IKPass);
    ASSERT_NE(read.root->m_Values.Get(), nullptr);
    EXPECT_EQ(read.root->m_Values->m_Count, 0u);
    ASSERT_NE(read.root->m_DefaultValues.Get(), nullptr);
    EXPECT_EQ(read.root->m_DefaultValues->m_FloatCount + read.root->m_DefaultValues->m_BoolCount, 0u);
    // The constant read back holds real empty records where the source had nulls, yet both must
    // give the same bytes.
    EXPECT_EQ(WriteStream(read), bytes);

    // A state machine of no states stores three empty vectors and its two numbers.
    BlobRoot<StateMachineConstant> machine;
    machine.root = new (arena.Allocate(sizeof(StateMachineConstant), 16)) StateMachineConstant;
    machine.root->m_DefaultState = 4;
    const StreamBytes machineBytes = WriteStream(machine);
    // The first 4 is m_Size, each empty vector is just its four-byte count, and the two numbers
    // take four bytes each: 4 + 12 + 8 = 24.
    EXPECT_EQ(machineBytes.size(), 4u + 3 * 4 + 2 * 4);
    machine.root = nullptr;
}

TEST(ControllerConstant, DescribesEveryStoredFieldWhenItsTypeTreeIsGenerated)
{
    StoredController source;
    TypeTree tree;
    // The tree describes types and not contents: each array shows its element once, however many
    // the source holds. Names, types and their order are compared as strings, so renaming or
    // moving a transferred field fails here.
    GenerateValueTree(source.field, tree);
    const TypeTreeIterator base = tree.Root();
    EXPECT_EQ(TypedChildren(base),
              (std::vector<std::string>{"unsigned int m_ControllerSize", "ControllerConstant m_Controller"}));
    const TypeTreeIterator controller = NamedChild(base, "m_Controller");
    EXPECT_EQ(TypedChildren(controller),
              (std::vector<std::string>{"vector m_LayerArray", "vector m_StateMachineArray", "OffsetPtr m_Values",
                                        "OffsetPtr m_DefaultValues"}));
    const TypeTreeIterator layerArray = NamedChild(controller, "m_LayerArray");
    // The count is stored as the array's own size, which is why m_LayerCount and its like appear
    // nowhere among the fields.
    EXPECT_EQ(TypedChildren(NamedChild(layerArray, "Array")), (std::vector<std::string>{"int size", "OffsetPtr data"}));

    const TypeTreeIterator layer = FirstPointee(layerArray);
    EXPECT_STREQ(layer.Type(), "LayerConstant");
    // The cast in "(int&)m_LayerBlendingMode" is part of the stored name. The converting reader
    // matches fields by name, so tidying it up would cut the field off from data already stored.
    EXPECT_EQ(TypedChildren(layer),
              (std::vector<std::string>{"unsigned int m_StateMachineIndex",
                                        "unsigned int m_StateMachineSynchronizedLayerIndex",
                                        "HumanPoseMask m_BodyMask", "OffsetPtr m_SkeletonMask",
                                        "unsigned int m_Binding", "int (int&)m_LayerBlendingMode",
                                        "float m_DefaultWeight", "bool m_IKPass", "bool m_SyncedLayerAffectsTiming"}));
    // The layer ends in two bools. Alignment after the last one pads the stream, so whatever
    // follows the layer starts on an aligned position.
    EXPECT_NE(NamedChild(layer, "m_SyncedLayerAffectsTiming").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);

    const TypeTreeIterator machine = FirstPointee(NamedChild(controller, "m_StateMachineArray"));
    EXPECT_EQ(TypedChildren(machine),
              (std::vector<std::string>{"vector m_StateConstantArray", "vector m_AnyStateTransitionConstantArray",
                                        "vector m_SelectorStateConstantArray", "unsigned int m_DefaultState",
                                        "unsigned int m_SynchronizedLayerCount"}));
    const TypeTreeIterator state = FirstPointee(NamedChild(machine, "m_StateConstantArray"));
    // States of versions 1 and 2 are converted on reading. A layout change that needs another
    // conversion must raise this number, or old data could not be told from new.
    EXPECT_EQ(state.GetNode().m_Version, 3);
    EXPECT_EQ(TypedChildren(state),
              (std::vector<std::string>{
                  "vector m_TransitionConstantArray", "vector m_BlendTreeConstantIndexArray",
                  "vector m_BlendTreeConstantArray", "unsigned int m_NameID", "unsigned int m_PathID",
                  "unsigned int m_FullPathID", "unsigned int m_TagID", "unsigned int m_SpeedParamID",
                  "unsigned int m_MirrorParamID", "unsigned int m_CycleOffsetParamID", "unsigned int m_TimeParamID",
                  "float m_Speed", "float m_CycleOffset", "bool m_IKOnFeet", "bool m_WriteDefaultValues",
                  "bool m_Loop", "bool m_Mirror"}));
    const TypeTreeIterator transition = FirstPointee(NamedChild(state, "m_TransitionConstantArray"));
    EXPECT_EQ(TypedChildren(transition),
              (std::vector<std::string>{
                  "vector m_ConditionConstantArray", "unsigned int m_DestinationState", "unsigned int m_FullPathID",
                  "unsigned int m_ID", "unsigned int m_UserID", "float m_TransitionDuration",
                  "float m_TransitionOffset", "float m_ExitTime", "bool m_HasExitTime", "bool m_HasFixedDuration",
                  "int m_InterruptionSource", "bool m_OrderedInterruption", "bool m_CanTransitionToSelf"}));
    // Alignment falls in the middle of the record here: two single-byte flags are followed by the
    // int m_InterruptionSource, which would otherwise start at an odd place in the stream.
    EXPECT_NE(NamedChild(transition, "m_HasFixedDuration").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(TypedChildren(FirstPointee(NamedChild(transition, "m_ConditionConstantArray"))),
              (std::vector<std::string>{"unsigned int m_ConditionMode", "unsigned int m_EventID",
                                        "float m_EventThreshold", "float m_ExitTime"}));
    const TypeTreeIterator selector = FirstPointee(NamedChild(machine, "m_SelectorStateConstantArray"));
    EXPECT_EQ(TypedChildren(selector), (std::vector<std::string>{"vector m_TransitionConstantArray",
                                                                 "unsigned int m_FullPathID", "bool m_IsEntry"}));
    EXPECT_EQ(TypedChildren(FirstPointee(NamedChild(selector, "m_TransitionConstantArray"))),
              (std::vector<std::string>{"unsigned int m_Destination", "vector m_ConditionConstantArray"}));

    // Goes from the state to its first tree and on to that tree's node type, through two pointer
    // arrays.
    const TypeTreeIterator node = FirstPointee(NamedChild(FirstPointee(NamedChild(state, "m_BlendTreeConstantArray")),
                                                          "m_NodeArray"));
    // Version 1 nodes kept their thresholds on the node. This number is what tells the reader to
    // leave a node's data alone.
    EXPECT_EQ(node.GetNode().m_Version, 2);
    EXPECT_EQ(TypedChildren(node),
              (std::vector<std::string>{"unsigned int m_BlendType", "unsigned int m_BlendEventID",
                                        "unsigned int m_BlendEventYID", "vector m_ChildIndices",
                                        "OffsetPtr m_Blend1dData", "OffsetPtr m_Blend2dData",
                                        "OffsetPtr m_BlendDirectData", "unsigned int m_ClipID", "float m_Duration",
                                        "float m_CycleOffset", "bool m_Mirror"}));
    EXPECT_EQ(TypedChildren(NamedChild(NamedChild(node, "m_Blend2dData"), "data")),
              (std::vector<std::string>{"vector m_ChildPositionArray", "vector m_ChildMagnitudeArray",
                                        "vector m_ChildPairVectorArray", "vector m_ChildPairAvgMagInvArray",
                                        "vector m_ChildNeighborListArray"}));
    const TypeTreeIterator positions =
        NamedChild(NamedChild(NamedChild(NamedChild(node, "m_Blend2dData"), "data"), "m_ChildPositionArray"), "Array");
    // The element is stored under the type name Vector2f although the code calls it float2, and
    // old streams are matched against the stored name.
    EXPECT_EQ(TypedChildren(positions), (std::vector<std::string>{"int size", "Vector2f data"}));
    EXPECT_EQ(TypedChildren(NamedChild(NamedChild(node, "m_BlendDirectData"), "data")),
              (std::vector<std::string>{"vector m_ChildBlendEventIDArray", "bool m_NormalizedBlendValues"}));

    // The default values: vectors of compact float3 and float4 elements, then the scalar groups.
    const TypeTreeIterator values = NamedChild(NamedChild(controller, "m_DefaultValues"), "data");
    EXPECT_STREQ(values.Type(), "ValueArray");
    EXPECT_EQ(TypedChildren(values),
              (std::vector<std::string>{"vector m_PositionValues", "vector m_QuaternionValues", "vector m_ScaleValues",
                                        "vector m_FloatValues", "vector m_IntValues", "vector m_BoolValues"}));
    const TypeTreeIterator quaternion = NamedChild(NamedChild(NamedChild(values, "m_QuaternionValues"), "Array"),
                                                   "data");
    EXPECT_STREQ(quaternion.Type(), "float4");
    // The flag sits on the element and not on the vector, so it is looked up one level below the
    // array.
    EXPECT_NE(quaternion.GetNode().m_MetaFlag & kMetaCompactValue, 0u);
    EXPECT_STREQ(NamedChild(NamedChild(NamedChild(values, "m_ScaleValues"), "Array"), "data").Type(), "float3");
    // Single-byte elements can end at any position, so the padding is applied once after the whole
    // vector.
    EXPECT_NE(NamedChild(values, "m_BoolValues").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
}

TEST(ControllerConstant, ReadsOldNamesDefaultsAndVersionsWhenStoredByAnOlderVersion)
{
    TransferNameConversions* renames = TransferNameConversions::Get();
    ASSERT_NE(renames, nullptr);
    // This must come before the first read below, since the reader can follow an old name only
    // once its conversion is registered.
    RegisterControllerNameConversions(*renames);
    {
        SCOPED_TRACE("layers stored as m_HumanLayerArray");
        OldRoot<OldController> old;
        // Both layers start with a weight of 0.25 and the second is then set to 0.5, so the test
        // also sees whether the order is kept.
        old.root.m_HumanLayerArray.resize_initialized(2);
        old.root.m_HumanLayerArray[1].data.m_DefaultWeight = 0.5f;
        BlobRoot<ControllerConstant> read;
        ReadOldController(old, read);
        ASSERT_NE(read.root, nullptr);
        ASSERT_EQ(read.root->m_LayerCount, 2u);
        EXPECT_EQ(read.root->m_LayerArray[0]->m_DefaultWeight, 0.25f);
        EXPECT_EQ(read.root->m_LayerArray[1]->m_DefaultWeight, 0.5f);
        EXPECT_EQ(read.root->m_LayerArray[1]->m_StateMachineSynchronizedLayerIndex, 2u);
        // Null pointers become empty records on writing. Reading does not add any, so a pointer
        // missing from old data stays null and code that uses the layer must allow for that.
        EXPECT_EQ(read.root->m_LayerArray[0]->m_SkeletonMask.Get(), nullptr) << "no mask stored, none read";
        EXPECT_TRUE(read.root->m_LayerArray[0]->m_IKPass);
        EXPECT_EQ(read.root->m_StateMachineCount, 0u);
    }
    {
        SCOPED_TRACE("a transition holding only its destination");
        OldRoot<OldTransition> old;
        BlobRoot<TransitionConstant> read;
        ReadOldController(old, read);
        ASSERT_NE(read.root, nullptr);
        EXPECT_EQ(read.root->m_DestinationState, 7u);
        uint32_t exitTimeBits = 0;
        // Copying out the bits gives an exact comparison, to the last one, with no conversion in
        // between.
        memcpy(&exitTimeBits, &read.root->m_ExitTime, sizeof(exitTimeBits));
        EXPECT_EQ(exitTimeBits, 0x3F666666u);
        EXPECT_TRUE(read.root->m_OrderedInterruption);
        EXPECT_FALSE(read.root->m_CanTransitionToSelf);
        EXPECT_EQ(read.root->m_ConditionConstantCount, 0u);
        // An array that was never stored leaves both its count and its pointer at zero, and
        // nothing is allocated for it.
        EXPECT_EQ(read.root->m_ConditionConstantArray.Get(), nullptr);
    }
    struct StateCase
    {
        const char* name;
        int16_t version;
        std::vector<uint32_t> clipIDs;
        std::vector<OldLeafInfo> leaves;
        float cycleOffset;              // expected
        std::vector<uint32_t> expected; // clip IDs after reading
    };
    const uint32_t a = NameID("A"), b = NameID("B"), c = NameID("C");
    // In the second case b lies at position 1 of a table with offset 4 and becomes 5, while c is
    // in no table and stays as it is. In the third, a maps to 1 + 0 = 1 in the first entry and to
    // 6 + 1 = 7 in the second, and the later one wins. Version 3 has a table that would match, but
    // must ignore it.
    const StateCase cases[] = {
        {"version 1 drops the cycle offset", 1, {a}, {}, 0.0f, {a}},
        {"version 2 maps through the leaf table", 2, {b, c}, {LeafInfo({a, b}, 4)}, 0.5f, {5, c}},
        {"the later entry decides", 2, {a}, {LeafInfo({a}, 1), LeafInfo({b, a}, 6)}, 0.5f, {7}},
        {"version 3 keeps identifiers", 3, {b}, {LeafInfo({a, b}, 4)}, 0.5f, {b}},
    };
    for (const StateCase& stateCase : cases)
    {
        SCOPED_TRACE(stateCase.name);
        OldRoot<OldState> old;
        old.root.version = stateCase.version;
        old.root.m_ID = 99;
        // One tree is enough, as ClipIDs looks only at the first. Its nodes are bare and carry
        // nothing but the clip identifier.
        old.root.m_BlendTreeConstantArray.resize_initialized(1);
        for (uint32_t id : stateCase.clipIDs)
        {
            OldPointer<OldNode> node;
            node.data.m_ClipID = id;
            old.root.m_BlendTreeConstantArray[0].data.m_NodeArray.push_back(node);
        }
        for (const OldLeafInfo& leaf : stateCase.leaves)
            old.root.m_LeafInfoArray.push_back(leaf);
        BlobRoot<StateConstant> read;
        ReadOldController(old, read);
        ASSERT_NE(read.root, nullptr);
        EXPECT_EQ(read.root->m_PathID, 99u) << "m_ID is the path identifier";
        EXPECT_EQ(read.root->m_CycleOffset, stateCase.cycleOffset);
        EXPECT_EQ(ClipIDs(*read.root), stateCase.expected);
        // The old state stores no such flag, so this is the default that states without it
        // receive.
        EXPECT_TRUE(read.root->m_IKOnFeet);
    }
    {
        SCOPED_TRACE("a version-1 node keeps its thresholds on the node");
        OldRoot<OldNodeVersion1> old;
        // Three thresholds must turn into a Blend1dDataConstant with a count of 3 in which the
        // order is kept.
        for (float threshold : {0.0f, 0.5f, 1.0f})
            old.root.m_ChildThresholdArray.push_back(threshold);
        // The old node's own default is 0, a valid clip index, so a node that blends children has
        // to say that it has no clip.
        old.root.m_ClipID = kBlendTreeNoIndex;
        BlobRoot<BlendTreeNodeConstant> read;
        ReadOldController(old, read);
        ASSERT_NE(read.root, nullptr);
        const Blend1dDataConstant* data = read.root->m_Blend1dData.Get();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->m_ChildCount, 3u);
        EXPECT_EQ(data->m_ChildThresholdArray[2], 1.0f);
        EXPECT_EQ(read.root->m_BlendEventID, kBlendTreeNoIndex);
        EXPECT_EQ(read.root->m_BlendEventYID, kBlendTreeNoIndex);
        EXPECT_EQ(read.root->m_Blend2dData.Get(), nullptr) << "data old data lacks stays null";
        EXPECT_EQ(read.root->m_BlendDirectData.Get(), nullptr);
    }
    {
        SCOPED_TRACE("a leaf without its event and clip fields");
        OldRoot<OldBareLeaf> old;
        BlobRoot<BlendTreeNodeConstant> read;
        ReadOldController(old, read);
        ASSERT_NE(read.root, nullptr);
        // Identifiers that were not stored must read as "none" and not as 0, which could be taken
        // for a real index. The duration of 2 shows that the stored part was still read.
        EXPECT_EQ(read.root->m_BlendEventID, 0xFFFFFFFFu);
        EXPECT_EQ(read.root->m_BlendEventYID, 0xFFFFFFFFu);
        EXPECT_EQ(read.root->m_ClipID, 0xFFFFFFFFu);
        EXPECT_EQ(read.root->m_Duration, 2.0f);
        EXPECT_EQ(read.root->m_Blend1dData.Get(), nullptr);
    }
}

TEST(ControllerConstant, StaysInsideItsBytesWhenTheStreamIsDamaged)
{
    StoredController source;
    const StreamBytes bytes = WriteStream(source.field);
    TypeTree tree;
    GenerateValueTree(source.field, tree);
    // The step is odd, so the cuts fall at every position within a four-byte value: 0, 11, 22 and
    // 33 leave remainders of 0, 3, 2 and 1. The first cut is an empty stream.
    for (size_t cut = 0; cut < bytes.size(); cut += 11)
    {
        SCOPED_TRACE(cut);
        const StreamBytes part(bytes.begin(), bytes.begin() + cut);
        ControllerConstantField streamed;
        // What was read from a cut stream is left open. The test asks that the reader returns and
        // reports no more bytes than it was given.
        EXPECT_LE(ReadStream(streamed, part), part.size());
        ControllerConstantField safe;
        EXPECT_LE(SafeReadStream(safe, tree, part), part.size());
    }
    // Huge counts for the layer array (after the blob size) and for the state machine array.
    StreamBytes layers = bytes;
    // The count is still positive as a signed int, so a test for negative sizes does not stop it.
    // At only four bytes an element it asks for 8,589,934,528 bytes, more than 32 bits can hold.
    const uint32_t huge = 0x7ffffff0u;
    // Bytes 0 to 3 are m_ControllerSize and the layer array comes first in the controller, so its
    // count lies in bytes 4 to 7.
    memcpy(layers.data() + 4, &huge, sizeof(huge));
    ControllerConstantField streamed;
    EXPECT_LE(ReadStream(streamed, layers), layers.size());
    // A reader may give up and leave no controller, or keep one with a reduced count. Where there
    // is one, its layer count must be no larger than the number of bytes in the stream.
    if (streamed.m_Controller != nullptr)
    {
        EXPECT_LE(streamed.m_Controller->m_LayerCount, layers.size());
    }
    ControllerConstantField safe;
    EXPECT_LE(SafeReadStream(safe, tree, layers), layers.size());
    if (safe.m_Controller != nullptr)
    {
        EXPECT_LE(safe.m_Controller->m_LayerCount, layers.size());
    }
}
struct ProbeLayer
{
    float m_DefaultWeight = 0.25f;
    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    }
};
struct ProbeController
{
    dynamic_array<OldPointer<ProbeLayer>> m_LayerArray{kMemTest};
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LayerArray, "m_LayerArray");
    }
};
