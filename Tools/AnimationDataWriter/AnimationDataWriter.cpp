/*
 * Turns descriptions held in ordinary vectors and strings into the linked records the animation
 * runtime reads, with the caller's allocator as the source of their memory. A parent record gets
 * its counts and pointer arrays once its children exist, because both come from the finished
 * vector of child pointers. Records refer to one another by position (states, machines, clips) or
 * by NameID hash, so the order of a description is part of the result. WriteController takes
 * states by index, while WriteControllerAsset also resolves state names and returns the names
 * behind its hashes; both share WriteParameters, WriteState and WriteTransition.
 * FillAnimatorController runs the asset path on a controller's own allocator and then installs the
 * result.
 */
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace AnimationDataWriter
{
using namespace kinetra;

namespace WriterDetail
{
// Gives every record at least 8-byte alignment, more when its type asks for it. The placement new
// has no parentheses, so a field starts with what the type's constructor or member initialisers
// give it and nothing is zeroed here.
template <class T> T* New(RuntimeBaseAllocator& allocator)
{
    return new (allocator.Allocate(sizeof(T), alignof(T) > 8 ? alignof(T) : 8)) T;
}

// Copies the values, so callers may pass temporaries or scratch vectors that die before the
// records do.
template <class T> T* NewArray(RuntimeBaseAllocator& allocator, const std::vector<T>& values)
{
    // An empty list becomes a null array, which goes with the count of 0 the callers store beside
    // it.
    if (values.empty())
        return nullptr;
    T* array = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), alignof(T) > 8 ? alignof(T) : 8));
    // The memory is raw, so each element is copy-constructed in place rather than assigned.
    for (size_t i = 0; i < values.size(); ++i)
        new (&array[i]) T(values[i]);
    return array;
}

// count offset pointers, each set to targets[i].
template <class T> OffsetPtr<T>* NewPointerArray(RuntimeBaseAllocator& allocator, const std::vector<T*>& targets)
{
    if (targets.empty())
        return nullptr;
    OffsetPtr<T>* array = static_cast<OffsetPtr<T>*>(allocator.Allocate(targets.size() * sizeof(OffsetPtr<T>), 8));
    for (size_t i = 0; i < targets.size(); ++i)
    {
        // Each pointer is constructed at its final place in the array before Set is called on it
        // there, so no OffsetPtr is set elsewhere and then copied in.
        new (&array[i]) OffsetPtr<T>;
        array[i].Set(targets[i]);
    }
    return array;
}
} // namespace WriterDetail

using namespace WriterDetail;

// The one route from a name to an identifier in this code: a condition finds its parameter, and a
// name table entry its record, because both sides hash the same bytes. The match is exact, so case
// and spaces count.
uint32_t NameID(const std::string& name)
{
    return kinetra::NameHash(name.data(), name.size());
}

BlendTreeWriter::~BlendTreeWriter()
{
    // Build empties m_Nodes, so this is also the path after a tree was handed over: the writer
    // then frees nothing and the caller's tree stays whole.
    if (m_Nodes.empty())
        return;
    // Not built: wrap the nodes in a tree so the runtime's destroy function frees them.
    DestroyBlendTreeConstant(Build(), m_Allocator);
}

// The node's index in the tree is the number of nodes added before it, and children are such
// indices, so a parent can name children that are added later. The reference returned is to the
// allocated record, not to a slot of m_Nodes, and so stays valid while more nodes are added.
BlendTreeNodeConstant& BlendTreeWriter::AddNode(BlendTreeType type, const std::vector<uint32_t>& children,
                                                uint32_t eventX, uint32_t eventY)
{
    BlendTreeNodeConstant* node = New<BlendTreeNodeConstant>(m_Allocator);
    node->m_BlendType = static_cast<uint32_t>(type);
    node->m_BlendEventID = eventX;
    node->m_BlendEventYID = eventY;
    node->m_ChildCount = static_cast<uint32_t>(children.size());
    node->m_ChildIndices.Set(NewArray(m_Allocator, children));
    m_Nodes.push_back(node);
    return *node;
}

// A leaf is a kSimple1D node with no children: its child count is 0 and its index array null, and
// the clip and duration carry the content.
BlendTreeNodeConstant& BlendTreeWriter::AddLeaf(uint32_t clip, float duration)
{
    BlendTreeNodeConstant& leaf = AddNode(BlendTreeType::kSimple1D, {});
    leaf.m_ClipID = clip;
    leaf.m_Duration = duration;
    return leaf;
}

// The count comes from thresholds, not from the node's children, so the caller keeps the two lists
// in the same number and order.
void BlendTreeWriter::Set1D(BlendTreeNodeConstant& node, const std::vector<float>& thresholds)
{
    Blend1dDataConstant* data = New<Blend1dDataConstant>(m_Allocator);
    data->m_ChildCount = static_cast<uint32_t>(thresholds.size());
    data->m_ChildThresholdArray.Set(NewArray(m_Allocator, thresholds));
    node.m_Blend1dData.Set(data);
}

// Fills two n by n tables by row j and column i, where entry j * n + i describes the step from
// child i to child j. With positions (0, 0) and (3, 4) and polar false, entry 2 (j = 1, i = 0) is
// (3, 4) with inverse 1 / 25 = 0.04, and entry 1 is (-3, -4) with the same inverse.
void BlendTreeWriter::Set2D(BlendTreeNodeConstant& node, const std::vector<float2>& positions, bool polar)
{
    const uint32_t n = static_cast<uint32_t>(positions.size());
    std::vector<float> magnitudes;
    for (const float2& p : positions)
        magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
    std::vector<float2> pairs(size_t(n) * n);
    std::vector<float> inverse(size_t(n) * n, 0.0f);
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t k = j * n + i;
            if (polar)
            {
                // Angles are in radians, and x is the differences' first component, y the
                // magnitudes' one. For children at (1, 0) and (0, 2), entry 2 is (pi / 2, 1); the
                // mean magnitude is 1.5, so its inverse is about 0.667.
                const float angleI = std::atan2(positions[i].y, positions[i].x);
                const float angleJ = std::atan2(positions[j].y, positions[j].x);
                pairs[k] = {angleJ - angleI, magnitudes[j] - magnitudes[i]};
                const float average = (magnitudes[i] + magnitudes[j]) / 2;
                // The mean is 0 when both children sit at the origin, as on the diagonal for a
                // child placed there; the table then holds 0 instead of a division by zero.
                inverse[k] = average > 0 ? 1 / average : 0;
            }
            else
            {
                pairs[k] = {positions[j].x - positions[i].x, positions[j].y - positions[i].y};
                const float lengthSquared = pairs[k].x * pairs[k].x + pairs[k].y * pairs[k].y;
                // The squared length is 0 on the diagonal and for two children at the same
                // position, and 0 is stored for those too.
                inverse[k] = lengthSquared > 0 ? 1 / lengthSquared : 0;
            }
        }
    Blend2dDataConstant* data = New<Blend2dDataConstant>(m_Allocator);
    data->m_ChildPositionCount = n;
    data->m_ChildPositionArray.Set(NewArray(m_Allocator, positions));
    data->m_ChildMagnitudeCount = n;
    data->m_ChildMagnitudeArray.Set(NewArray(m_Allocator, magnitudes));
    data->m_ChildPairVectorCount = n * n;
    data->m_ChildPairVectorArray.Set(NewArray(m_Allocator, pairs));
    data->m_ChildPairAvgMagInvCount = n * n;
    data->m_ChildPairAvgMagInvArray.Set(NewArray(m_Allocator, inverse));
    // The lists are constructed and filled in place, since each holds a pointer to an array of its
    // own; with no children there is nothing to allocate and the pointer stays null.
    MotionNeighborList* lists = n == 0 ? nullptr
                                       : static_cast<MotionNeighborList*>(m_Allocator.Allocate(
                                             n * sizeof(MotionNeighborList), alignof(MotionNeighborList)));
    for (uint32_t i = 0; i < n; ++i)
    {
        new (&lists[i]) MotionNeighborList;
        // Everyone but the child itself, in rising order: of three children, child 1 gets {0, 2}.
        // A single child gets a count of 0 and a null array.
        std::vector<uint32_t> others;
        for (uint32_t j = 0; j < n; ++j)
            if (j != i)
                others.push_back(j);
        lists[i].m_NeighborCount = static_cast<uint32_t>(others.size());
        lists[i].m_NeighborArray.Set(NewArray(m_Allocator, others));
    }
    data->m_ChildNeighborListCount = n;
    data->m_ChildNeighborListArray.Set(lists);
    node.m_Blend2dData.Set(data);
}

// The identifiers run parallel to the node's children, one parameter for each child's weight, and
// are hashes as NameID gives them.
void BlendTreeWriter::SetDirect(BlendTreeNodeConstant& node, const std::vector<uint32_t>& parameterIDs, bool normalised)
{
    BlendDirectDataConstant* data = New<BlendDirectDataConstant>(m_Allocator);
    data->m_ChildBlendEventIDCount = static_cast<uint32_t>(parameterIDs.size());
    data->m_ChildBlendEventIDArray.Set(NewArray(m_Allocator, parameterIDs));
    data->m_NormalizedBlendValues = normalised;
    node.m_BlendDirectData.Set(data);
}

// Nodes keep the order in which they were added, so the indices given to AddNode hold in the tree.
// The records themselves are linked, not copied, and references from AddNode now point into the
// tree.
BlendTreeConstant* BlendTreeWriter::Build()
{
    BlendTreeConstant* tree = New<BlendTreeConstant>(m_Allocator);
    tree->m_NodeCount = static_cast<uint32_t>(m_Nodes.size());
    tree->m_NodeArray.Set(NewPointerArray(m_Allocator, m_Nodes));
    // Forgetting the nodes is what passes ownership on: without it the destructor would free them
    // a second time. A further Build call returns an empty tree.
    m_Nodes.clear();
    return tree;
}

namespace WriterDetail
{
// The result keeps the order of the descriptions. Callers store its size and a pointer array made
// from it, so no conditions means a count of 0 and a null array.
std::vector<ConditionConstant*> WriteConditions(const std::vector<ConditionDescription>& descriptions,
                                                RuntimeBaseAllocator& allocator)
{
    std::vector<ConditionConstant*> conditions;
    for (const ConditionDescription& condition : descriptions)
    {
        ConditionConstant* written = New<ConditionConstant>(allocator);
        written->m_ConditionMode = condition.mode;
        written->m_EventID = NameID(condition.parameter);
        written->m_EventThreshold = condition.threshold;
        written->m_ExitTime = condition.exitTime;
        conditions.push_back(written);
    }
    return conditions;
}

// An entry or exit selector of the state machine at path, "<path>.Entry" or "<path>.Exit"; every
// transition after the first holds the conditions.
SelectorStateConstant* WriteSelector(bool entry, const std::string& path, const std::vector<uint32_t>& destinations,
                                     const std::vector<ConditionDescription>& conditions, bool conditionsOnFirst,
                                     RuntimeBaseAllocator& allocator)
{
    SelectorStateConstant* selector = New<SelectorStateConstant>(allocator);
    selector->m_IsEntry = entry;
    selector->m_FullPathID = NameID(path + (entry ? ".Entry" : ".Exit"));
    std::vector<SelectorTransitionConstant*> transitions;
    for (uint32_t destination : destinations)
    {
        SelectorTransitionConstant* transition = New<SelectorTransitionConstant>(allocator);
        transition->m_Destination = destination;
        // transitions is still empty while the first destination is handled, which is how the
        // first is told from the rest. With destinations {4, 2, 7} and conditionsOnFirst false,
        // the transition to 4 is unconditional and those to 2 and 7 carry the conditions.
        if (!transitions.empty() || conditionsOnFirst)
        {
            // Written anew for each transition, so no two transitions point to the same condition
            // records.
            const std::vector<ConditionConstant*> written = WriteConditions(conditions, allocator);
            transition->m_ConditionConstantCount = static_cast<uint32_t>(written.size());
            transition->m_ConditionConstantArray.Set(NewPointerArray(allocator, written));
        }
        transitions.push_back(transition);
    }
    selector->m_TransitionConstantCount = static_cast<uint32_t>(transitions.size());
    selector->m_TransitionConstantArray.Set(NewPointerArray(allocator, transitions));
    return selector;
}

// The destination by name among the layer's states when it has one and names are given.
TransitionConstant* WriteTransition(const TransitionDescription& description, RuntimeBaseAllocator& allocator,
                                    const std::vector<std::string>* stateNames = nullptr)
{
    TransitionConstant* transition = New<TransitionConstant>(allocator);
    const std::vector<ConditionConstant*> conditions = WriteConditions(description.conditions, allocator);
    transition->m_ConditionConstantCount = static_cast<uint32_t>(conditions.size());
    transition->m_ConditionConstantArray.Set(NewPointerArray(allocator, conditions));
    transition->m_DestinationState = description.destination;
    // A name given here wins over the index stored just above. With states {"Idle", "Run"}, "Run"
    // gives 1; when two states share a name the first is taken, and an unknown name gives 0.
    // WriteController passes no names, so there the index stands.
    if (stateNames != nullptr && !description.destinationName.empty())
    {
        const auto found = std::find(stateNames->begin(), stateNames->end(), description.destinationName);
        transition->m_DestinationState =
            found != stateNames->end() ? static_cast<uint32_t>(found - stateNames->begin()) : 0;
    }
    transition->m_CanTransitionToSelf = description.canTransitionToSelf;
    transition->m_TransitionDuration = description.duration;
    transition->m_TransitionOffset = description.offset;
    transition->m_ExitTime = description.exitTime;
    transition->m_HasExitTime = description.hasExitTime;
    transition->m_InterruptionSource = description.interruptionSource;
    transition->m_OrderedInterruption = description.orderedInterruption;
    transition->m_HasFixedDuration = description.fixedDuration;
    return transition;
}

// The path of a state machine: the layer's name, then the sub-state machine's path when there is one.
std::string MachinePath(const std::string& layer, const std::string& subMachine)
{
    // "Base Layer" with "Jumps" gives "Base Layer.Jumps". States and selectors both build their
    // paths on this, and the name table must use it too for its hashes to match theirs.
    return subMachine.empty() ? layer : layer + "." + subMachine;
}

// A state whose motion on every synchronized layer is its one blend tree, when given, else a leaf of
// its clip, when it has one; its path below the layer named.
StateConstant* WriteState(const StateDescription& description, uint32_t synchronizedLayerCount,
                          RuntimeBaseAllocator& allocator, const std::string& layer = "Base Layer",
                          const std::vector<std::string>* stateNames = nullptr)
{
    StateConstant* state = New<StateConstant>(allocator);
    state->m_NameID = NameID(description.name);
    // A state "Leap" in sub-state machine "Jumps" of "Base Layer" is hashed as "Base
    // Layer.Jumps.Leap"; without a sub-state machine it is "Base Layer.Leap".
    state->m_PathID = NameID(MachinePath(layer, description.subMachine) + "." + description.name);
    state->m_FullPathID = state->m_PathID;
    state->m_TagID = description.tag.empty() ? 0 : NameID(description.tag);
    state->m_Speed = description.speed;
    state->m_CycleOffset = description.cycleOffset;
    state->m_Loop = description.loop;
    state->m_SpeedParamID = description.speedParameter.empty() ? 0 : NameID(description.speedParameter);
    state->m_WriteDefaultValues = description.writeDefaultValues;
    // The tree given is linked into the state as it is, not copied, and takes precedence over a
    // clip. Writing the same description twice would therefore put one tree into two states.
    BlendTreeConstant* tree = description.blendTree;
    if (tree == nullptr && description.clip >= 0)
    {
        // The writer lives only for this block; Build has emptied it by then, so its destructor
        // leaves the leaf's tree alone.
        BlendTreeWriter leaf(allocator);
        leaf.AddLeaf(static_cast<uint32_t>(description.clip), description.clipDuration);
        tree = leaf.Build();
    }
    state->m_BlendTreeConstantIndexCount = synchronizedLayerCount;
    // One entry for each synchronized layer, each naming a position in the state's tree array. As
    // there is at most one tree, a count of 3 gives {0, 0, 0} with a motion and {-1, -1, -1}
    // without.
    state->m_BlendTreeConstantIndexArray.Set(
        NewArray(allocator, std::vector<int32_t>(synchronizedLayerCount, tree ? 0 : -1)));
    if (tree != nullptr)
    {
        state->m_BlendTreeConstantCount = 1;
        state->m_BlendTreeConstantArray.Set(NewPointerArray(allocator, std::vector{tree}));
    }
    std::vector<TransitionConstant*> transitions;
    for (const TransitionDescription& transition : description.transitions)
        transitions.push_back(WriteTransition(transition, allocator, stateNames));
    state->m_TransitionConstantCount = static_cast<uint32_t>(transitions.size());
    state->m_TransitionConstantArray.Set(NewPointerArray(allocator, transitions));
    return state;
}

// Parameters: identifiers from their names, each group's slots in order, with their defaults.
void WriteParameters(ControllerConstant& controller, const std::vector<ParameterDescription>& parameters,
                     RuntimeBaseAllocator& allocator)
{
    const uint32_t count = static_cast<uint32_t>(parameters.size());
    ValueArrayConstant* values = CreateValueArrayConstant(count, ValueType::kUnset, allocator);
    // Slots are counted separately for each storage group, and bools and triggers share one.
    // Parameters float, int, bool, float, trigger get slots 0, 0, 0, 1, 1, so a slot means
    // something only together with its type.
    uint32_t floats = 0, ints = 0, bools = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParameterDescription& parameter = parameters[i];
        ValueConstant& entry = values->m_ValueArray[i];
        entry.m_ID = NameID(parameter.name);
        entry.m_Type = static_cast<uint32_t>(parameter.type);
        switch (parameter.type)
        {
        case ValueType::kFloat:
            entry.m_Index = floats++;
            break;
        case ValueType::kInt:
            entry.m_Index = ints++;
            break;
        case ValueType::kBool:
        case ValueType::kTrigger:
            entry.m_Index = bools++;
            break;
        default:
            break;
        }
    }
    // The default storage is created from the finished table, so the types and slots have to be
    // assigned in the loop before it; the defaults then need a second pass.
    ValueArray* defaults = CreateValueArray(values, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParameterDescription& parameter = parameters[i];
        const uint32_t index = values->m_ValueArray[i].m_Index;
        switch (parameter.type)
        {
        case ValueType::kFloat:
            defaults->m_FloatValues[index] = parameter.defaultValue;
            break;
        case ValueType::kInt:
            // The conversion drops the fraction toward zero: 2.7 becomes 2 and -2.7 becomes -2.
            defaults->m_IntValues[index] = static_cast<int32_t>(parameter.defaultValue);
            break;
        case ValueType::kBool:
        case ValueType::kTrigger:
            // Anything but 0 counts as true, negative and fractional values included.
            defaults->m_BoolValues[index] = parameter.defaultValue != 0;
            break;
        default:
            break;
        }
    }
    controller.m_Values.Set(values);
    controller.m_DefaultValues.Set(defaults);
}
} // namespace WriterDetail

ControllerConstant* WriteController(const ControllerDescription& description, RuntimeBaseAllocator& allocator)
{
    ControllerConstant* controller = New<ControllerConstant>(allocator);
    WriteParameters(*controller, description.parameters, allocator);


    // description.state takes index 0 and moreStates follow from 1; transition and entry
    // destinations are written as indices into this order.
    std::vector<StateConstant*> states{WriteState(description.state, description.synchronizedLayerCount, allocator)};
    for (const StateDescription& more : description.moreStates)
        states.push_back(WriteState(more, description.synchronizedLayerCount, allocator));

    StateMachineConstant* stateMachine = New<StateMachineConstant>(allocator);
    stateMachine->m_StateConstantCount = static_cast<uint32_t>(states.size());
    stateMachine->m_StateConstantArray.Set(NewPointerArray(allocator, states));
    std::vector<TransitionConstant*> anyState;
    for (const TransitionDescription& transition : description.anyStateTransitions)
        anyState.push_back(WriteTransition(transition, allocator));
    stateMachine->m_AnyStateTransitionConstantCount = static_cast<uint32_t>(anyState.size());
    stateMachine->m_AnyStateTransitionConstantArray.Set(NewPointerArray(allocator, anyState));
    if (!description.entryDestinations.empty())
    {
        // No conditions are passed, so each entry transition is unconditional, the later ones as
        // well.
        SelectorStateConstant* entry =
            WriteSelector(true, "Base Layer", description.entryDestinations, {}, false, allocator);
        stateMachine->m_SelectorStateConstantCount = 1;
        stateMachine->m_SelectorStateConstantArray.Set(NewPointerArray(allocator, std::vector{entry}));
    }
    // The default is the first state, the one in description.state.
    stateMachine->m_DefaultState = 0;
    stateMachine->m_SynchronizedLayerCount = description.synchronizedLayerCount;
    controller->m_StateMachineCount = 1;
    controller->m_StateMachineArray.Set(NewPointerArray(allocator, std::vector{stateMachine}));

    LayerConstant* layer = New<LayerConstant>(allocator);
    layer->m_DefaultWeight = description.layerDefaultWeight;
    layer->m_LayerBlendingMode =
        static_cast<int32_t>(description.additiveLayer ? LayerBlendingMode::kAdditive : LayerBlendingMode::kOverride);
    layer->m_BodyMask.word0 = description.bodyMaskWord0;
    // Without mask entries no record is made, and the layer's mask pointer stays as its
    // constructor left it.
    if (!description.skeletonMask.empty())
    {
        std::vector<SkeletonMaskElement> elements;
        for (const auto& [path, weight] : description.skeletonMask)
            elements.push_back({NameID(path), weight}); // a whole path hashes as one name
        SkeletonMask* mask = New<SkeletonMask>(allocator);
        mask->m_Count = static_cast<uint32_t>(elements.size());
        mask->m_Data.Set(NewArray(allocator, elements));
        layer->m_SkeletonMask.Set(mask);
    }
    controller->m_LayerCount = 1;
    controller->m_LayerArray.Set(NewPointerArray(allocator, std::vector{layer}));
    return controller;
}
namespace WriterDetail
{
// The table of names a written asset keeps: each hash once, the first name given for it.
class NameTable
{
public:
    // Holds a reference to the caller's vector, which must outlive the table; entries land there
    // directly and there is no final step to collect them.
    explicit NameTable(std::vector<std::pair<uint32_t, std::string>>& names) : m_Names(names) {}
    void Add(const std::string& name)
    {
        const uint32_t id = NameID(name);
        // The comparison is by hash alone, so repeated names cost nothing, and of two different
        // names with equal hashes the first one stays.
        if (std::none_of(m_Names.begin(), m_Names.end(), [id](const auto& entry) { return entry.first == id; }))
            m_Names.emplace_back(id, name);
    }

private:
    std::vector<std::pair<uint32_t, std::string>>& m_Names;
};

StateMachineConstant* WriteLayerMachine(const LayerDescription& layer, uint32_t synchronizedLayerCount,
                                        RuntimeBaseAllocator& allocator, NameTable& names)
{
    // The names are gathered before any state is written, because a transition may lead to a state
    // further down the list: state 0 can name state 2.
    std::vector<std::string> stateNames;
    for (const StateDescription& state : layer.states)
        stateNames.push_back(state.name);
    std::vector<StateConstant*> states;
    for (const StateDescription& state : layer.states)
    {
        states.push_back(WriteState(state, synchronizedLayerCount, allocator, layer.name, &stateNames));
        const std::string machine = MachinePath(layer.name, state.subMachine);
        // The strings whose hashes WriteState has just stored, built the same way. For layer
        // "Base", sub-state machine "Jumps" and state "Leap" they are "Leap", "Base.Jumps" and
        // "Base.Jumps.Leap". A change to the paths there has to be made here as well.
        names.Add(state.name);
        names.Add(machine);
        names.Add(machine + "." + state.name);
        if (!state.tag.empty())
            names.Add(state.tag);
    }
    StateMachineConstant* machine = New<StateMachineConstant>(allocator);
    machine->m_StateConstantCount = static_cast<uint32_t>(states.size());
    machine->m_StateConstantArray.Set(NewPointerArray(allocator, states));
    std::vector<TransitionConstant*> anyState;
    for (const TransitionDescription& transition : layer.anyStateTransitions)
        anyState.push_back(WriteTransition(transition, allocator, &stateNames));
    machine->m_AnyStateTransitionConstantCount = static_cast<uint32_t>(anyState.size());
    machine->m_AnyStateTransitionConstantArray.Set(NewPointerArray(allocator, anyState));
    std::vector<SelectorStateConstant*> selectors;
    for (const SelectorDescription& selector : layer.selectors)
    {
        std::vector<uint32_t> destinations;
        for (const std::string& name : selector.destinations)
        {
            const auto found = std::find(stateNames.begin(), stateNames.end(), name);
            // Resolved as in WriteTransition: the first state of that name, or 0 when there is
            // none.
            destinations.push_back(found != stateNames.end() ? static_cast<uint32_t>(found - stateNames.begin()) : 0);
        }
        const std::string path = MachinePath(layer.name, selector.subMachine);
        selectors.push_back(WriteSelector(selector.entry, path, destinations, selector.conditions,
                                          selector.conditionsOnFirst, allocator));
        names.Add(path);
    }
    machine->m_SelectorStateConstantCount = static_cast<uint32_t>(selectors.size());
    machine->m_SelectorStateConstantArray.Set(NewPointerArray(allocator, selectors));
    machine->m_DefaultState = 0;
    machine->m_SynchronizedLayerCount = synchronizedLayerCount;
    return machine;
}
} // namespace WriterDetail

WrittenControllerAsset WriteControllerAsset(const ControllerAssetDescription& description,
                                            RuntimeBaseAllocator& allocator)
{
    WrittenControllerAsset written;
    NameTable names(written.names);
    ControllerConstant* controller = New<ControllerConstant>(allocator);
    WriteParameters(*controller, description.parameters, allocator);
    for (const ParameterDescription& parameter : description.parameters)
        names.Add(parameter.name);
    std::vector<StateMachineConstant*> machines;
    std::vector<LayerConstant*> layers;
    // Each layer with a machine of its own counts itself and the layers synchronized with it.
    std::vector<uint32_t> synchronized(description.layers.size(), 1);
    // Layers 1 and 2 both synchronized with layer 0 give counts {3, 1, 1}. This pass must finish
    // before the next loop, since a machine's states need the total when layer 0 is written, ahead
    // of the layers that follow it.
    for (const LayerDescription& layer : description.layers)
        if (layer.synchronizedWith >= 0 && static_cast<size_t>(layer.synchronizedWith) < synchronized.size())
            ++synchronized[static_cast<size_t>(layer.synchronizedWith)];
    // Starts at 1, leaving 0 to the layer that owns the machine; in the example above layers 1 and
    // 2 get 1 and 2.
    std::vector<uint32_t> nextSynchronized(description.layers.size(), 1);
    for (size_t i = 0; i < description.layers.size(); ++i)
    {
        const LayerDescription& layer = description.layers[i];
        // Hides the outer written until the end of the loop body. Names still reach the outer one,
        // through the reference that names holds.
        LayerConstant* written = New<LayerConstant>(allocator);
        written->m_Binding = NameID(layer.name);
        written->m_DefaultWeight = layer.defaultWeight;
        written->m_LayerBlendingMode =
            static_cast<int32_t>(layer.additive ? LayerBlendingMode::kAdditive : LayerBlendingMode::kOverride);
        // For -1 this wraps to a huge value, which is why the sign is tested before own is used as
        // an index.
        const size_t own = static_cast<size_t>(layer.synchronizedWith);
        // own < i ensures that layers[own] is already written, and the last test that it plays a
        // machine of its own, so synchronization is one step deep. A layer that does not qualify
        // gets a machine built from its own states.
        if (layer.synchronizedWith >= 0 && own < i && description.layers[own].synchronizedWith < 0)
        {
            written->m_StateMachineIndex = layers[own]->m_StateMachineIndex;
            written->m_StateMachineSynchronizedLayerIndex = nextSynchronized[own]++;
            written->m_SyncedLayerAffectsTiming = layer.syncedLayerAffectsTiming;
        }
        else
        {
            // Taken before the push, so it is the position the new machine is about to get.
            // Machine and layer positions can differ: an own machine, a layer synchronized with it
            // and another own machine give indices 0, 0, 1.
            written->m_StateMachineIndex = static_cast<uint32_t>(machines.size());
            machines.push_back(WriteLayerMachine(layer, synchronized[i], allocator, names));
        }
        layers.push_back(written);
        names.Add(layer.name);
    }
    controller->m_LayerCount = static_cast<uint32_t>(layers.size());
    controller->m_LayerArray.Set(NewPointerArray(allocator, layers));
    controller->m_StateMachineCount = static_cast<uint32_t>(machines.size());
    controller->m_StateMachineArray.Set(NewPointerArray(allocator, machines));
    written.constant = controller;
    return written;
}

ControllerConstant* FillAnimatorController(AnimatorController& controller,
                                           const ControllerAssetDescription& description,
                                           const dynamic_array<PPtr<AnimationClip>>& clips)
{
    // Written straight into the controller's blob allocator, so the graph lives in the
    // controller's memory and needs no copy.
    const WrittenControllerAsset written = WriteControllerAsset(description, controller.GetBlobAllocator());
    // Has to come before the measuring below, so that the size handed to SetControllerConstant
    // covers the records added here.
    AddDefaultControllerTargets(*written.constant, controller.GetBlobAllocator());
    controller.SetControllerConstant(written.constant, MeasureControllerConstant(*written.constant));
    for (const auto& [id, name] : written.names)
        controller.AddName(id, name.c_str());
    controller.SetAnimationClipList(clips);
    return written.constant;
}

AvatarConstant* WriteAvatar(const AvatarDescription& description, RuntimeBaseAllocator& allocator)
{
    AvatarConstant* avatar = New<AvatarConstant>(allocator);
    const uint32_t nodes = static_cast<uint32_t>(description.nodeNames.size());
    // With no names the avatar goes without skeleton, pose and name identifiers; the human part
    // further down does not depend on this.
    if (nodes != 0)
    {
        Skeleton* skeleton = BuildSkeleton(nodes, 1, allocator);
        SkeletonPose* pose = BuildSkeletonPose(nodes, allocator);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < nodes; ++i)
        {
            // Node 0 gets -1 and is the root; node 3 gets 2. Parents thus come before their
            // children.
            skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
            skeleton->m_ID[i] = NameID(description.nodeNames[i]);
            ids.push_back(skeleton->m_ID[i]);
            // Only the translation is written, the rest of each transform being as
            // BuildSkeletonPose left it. The distinct x values let nodes be told apart by their
            // pose.
            pose->m_X[i].t = {float(i), 0, 0, 0};
        }
        avatar->m_AvatarSkeleton.Set(skeleton);
        avatar->m_AvatarSkeletonPose.Set(pose);
        avatar->m_SkeletonNameIDCount = nodes;
        avatar->m_SkeletonNameIDArray.Set(NewArray(allocator, ids));
    }
    avatar->m_RootMotionBoneIndex = description.rootMotionBone;
    if (!description.humanToAvatar.empty())
    {
        Human* human = CreateHuman(allocator);
        // The human skeleton has one node for each entry of the mapping and nothing more is filled
        // in here. With {0, -1, 2} it has three nodes, the second of which has no avatar node.
        human->m_Skeleton.Set(BuildSkeleton(static_cast<uint32_t>(description.humanToAvatar.size()), 0, allocator));
        avatar->m_Human.Set(human);
        avatar->m_HumanSkeletonIndexCount = static_cast<uint32_t>(description.humanToAvatar.size());
        avatar->m_HumanSkeletonIndexArray.Set(NewArray(allocator, description.humanToAvatar));
    }
    return avatar;
}
} // namespace AnimationDataWriter
