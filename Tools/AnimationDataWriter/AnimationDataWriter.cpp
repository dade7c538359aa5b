#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include "Modules/Animation/kinetra/Hash.h"

#include <cmath>
#include <cstring>
#include <new>

namespace AnimationDataWriter
{
using namespace kinetra;

namespace WriterDetail
{
template <class T> T* New(RuntimeBaseAllocator& allocator)
{
    return new (allocator.Allocate(sizeof(T), alignof(T) > 8 ? alignof(T) : 8)) T;
}

template <class T> T* NewArray(RuntimeBaseAllocator& allocator, const std::vector<T>& values)
{
    if (values.empty())
        return nullptr;
    T* array = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), alignof(T) > 8 ? alignof(T) : 8));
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
        new (&array[i]) OffsetPtr<T>;
        array[i].Set(targets[i]);
    }
    return array;
}
} // namespace WriterDetail

using namespace WriterDetail;

uint32_t NameID(const std::string& name)
{
    return kinetra::NameHash(name.data(), name.size());
}

BlendTreeWriter::~BlendTreeWriter()
{
    if (m_Nodes.empty())
        return;
    // Not built: wrap the nodes in a tree so the runtime's destroy function frees them.
    DestroyBlendTreeConstant(Build(), m_Allocator);
}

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

BlendTreeNodeConstant& BlendTreeWriter::AddLeaf(uint32_t clip, float duration)
{
    BlendTreeNodeConstant& leaf = AddNode(BlendTreeType::kSimple1D, {});
    leaf.m_ClipID = clip;
    leaf.m_Duration = duration;
    return leaf;
}

void BlendTreeWriter::Set1D(BlendTreeNodeConstant& node, const std::vector<float>& thresholds)
{
    Blend1dDataConstant* data = New<Blend1dDataConstant>(m_Allocator);
    data->m_ChildCount = static_cast<uint32_t>(thresholds.size());
    data->m_ChildThresholdArray.Set(NewArray(m_Allocator, thresholds));
    node.m_Blend1dData.Set(data);
}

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
                const float angleI = std::atan2(positions[i].y, positions[i].x);
                const float angleJ = std::atan2(positions[j].y, positions[j].x);
                pairs[k] = {angleJ - angleI, magnitudes[j] - magnitudes[i]};
                const float average = (magnitudes[i] + magnitudes[j]) / 2;
                inverse[k] = average > 0 ? 1 / average : 0;
            }
            else
            {
                pairs[k] = {positions[j].x - positions[i].x, positions[j].y - positions[i].y};
                const float lengthSquared = pairs[k].x * pairs[k].x + pairs[k].y * pairs[k].y;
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
    MotionNeighborList* lists = n == 0 ? nullptr
                                       : static_cast<MotionNeighborList*>(m_Allocator.Allocate(
                                             n * sizeof(MotionNeighborList), alignof(MotionNeighborList)));
    for (uint32_t i = 0; i < n; ++i)
    {
        new (&lists[i]) MotionNeighborList;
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

void BlendTreeWriter::SetDirect(BlendTreeNodeConstant& node, const std::vector<uint32_t>& parameterIDs, bool normalised)
{
    BlendDirectDataConstant* data = New<BlendDirectDataConstant>(m_Allocator);
    data->m_ChildBlendEventIDCount = static_cast<uint32_t>(parameterIDs.size());
    data->m_ChildBlendEventIDArray.Set(NewArray(m_Allocator, parameterIDs));
    data->m_NormalizedBlendValues = normalised;
    node.m_BlendDirectData.Set(data);
}

BlendTreeConstant* BlendTreeWriter::Build()
{
    BlendTreeConstant* tree = New<BlendTreeConstant>(m_Allocator);
    tree->m_NodeCount = static_cast<uint32_t>(m_Nodes.size());
    tree->m_NodeArray.Set(NewPointerArray(m_Allocator, m_Nodes));
    m_Nodes.clear();
    return tree;
}

namespace WriterDetail
{
TransitionConstant* WriteTransition(const TransitionDescription& description, RuntimeBaseAllocator& allocator)
{
    TransitionConstant* transition = New<TransitionConstant>(allocator);
    std::vector<ConditionConstant*> conditions;
    for (const ConditionDescription& condition : description.conditions)
    {
        ConditionConstant* written = New<ConditionConstant>(allocator);
        written->m_ConditionMode = condition.mode;
        written->m_EventID = NameID(condition.parameter);
        written->m_EventThreshold = condition.threshold;
        written->m_ExitTime = condition.exitTime;
        conditions.push_back(written);
    }
    transition->m_ConditionConstantCount = static_cast<uint32_t>(conditions.size());
    transition->m_ConditionConstantArray.Set(NewPointerArray(allocator, conditions));
    transition->m_DestinationState = description.destination;
    transition->m_TransitionDuration = description.duration;
    transition->m_TransitionOffset = description.offset;
    transition->m_ExitTime = description.exitTime;
    transition->m_HasExitTime = description.hasExitTime;
    transition->m_InterruptionSource = description.interruptionSource;
    return transition;
}

// A state whose motion on every synchronized layer is its one blend tree, when given.
StateConstant* WriteState(const StateDescription& description, uint32_t synchronizedLayerCount,
                          RuntimeBaseAllocator& allocator)
{
    StateConstant* state = New<StateConstant>(allocator);
    state->m_NameID = NameID(description.name);
    state->m_PathID = NameID("Base Layer." + description.name);
    state->m_FullPathID = state->m_PathID;
    state->m_Speed = description.speed;
    state->m_CycleOffset = description.cycleOffset;
    state->m_BlendTreeConstantIndexCount = synchronizedLayerCount;
    state->m_BlendTreeConstantIndexArray.Set(
        NewArray(allocator, std::vector<int32_t>(synchronizedLayerCount, description.blendTree ? 0 : -1)));
    if (description.blendTree != nullptr)
    {
        state->m_BlendTreeConstantCount = 1;
        state->m_BlendTreeConstantArray.Set(NewPointerArray(allocator, std::vector{description.blendTree}));
    }
    std::vector<TransitionConstant*> transitions;
    for (const TransitionDescription& transition : description.transitions)
        transitions.push_back(WriteTransition(transition, allocator));
    state->m_TransitionConstantCount = static_cast<uint32_t>(transitions.size());
    state->m_TransitionConstantArray.Set(NewPointerArray(allocator, transitions));
    return state;
}
} // namespace WriterDetail

ControllerConstant* WriteController(const ControllerDescription& description, RuntimeBaseAllocator& allocator)
{
    ControllerConstant* controller = New<ControllerConstant>(allocator);

    // Parameters: identifiers from their names, each group's slots in order.
    const uint32_t count = static_cast<uint32_t>(description.parameters.size());
    ValueArrayConstant* values = CreateValueArrayConstant(count, ValueType::kUnset, allocator);
    uint32_t floats = 0, ints = 0, bools = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParameterDescription& parameter = description.parameters[i];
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
    ValueArray* defaults = CreateValueArray(values, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParameterDescription& parameter = description.parameters[i];
        const uint32_t index = values->m_ValueArray[i].m_Index;
        switch (parameter.type)
        {
        case ValueType::kFloat:
            defaults->m_FloatValues[index] = parameter.defaultValue;
            break;
        case ValueType::kInt:
            defaults->m_IntValues[index] = static_cast<int32_t>(parameter.defaultValue);
            break;
        case ValueType::kBool:
        case ValueType::kTrigger:
            defaults->m_BoolValues[index] = parameter.defaultValue != 0;
            break;
        default:
            break;
        }
    }
    controller->m_Values.Set(values);
    controller->m_DefaultValues.Set(defaults);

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
        SelectorStateConstant* entry = New<SelectorStateConstant>(allocator);
        entry->m_IsEntry = true;
        entry->m_FullPathID = NameID("Base Layer.Entry");
        std::vector<SelectorTransitionConstant*> transitions;
        for (uint32_t destination : description.entryDestinations)
        {
            SelectorTransitionConstant* transition = New<SelectorTransitionConstant>(allocator);
            transition->m_Destination = destination;
            transitions.push_back(transition);
        }
        entry->m_TransitionConstantCount = static_cast<uint32_t>(transitions.size());
        entry->m_TransitionConstantArray.Set(NewPointerArray(allocator, transitions));
        stateMachine->m_SelectorStateConstantCount = 1;
        stateMachine->m_SelectorStateConstantArray.Set(NewPointerArray(allocator, std::vector{entry}));
    }
    stateMachine->m_DefaultState = 0;
    stateMachine->m_SynchronizedLayerCount = description.synchronizedLayerCount;
    controller->m_StateMachineCount = 1;
    controller->m_StateMachineArray.Set(NewPointerArray(allocator, std::vector{stateMachine}));

    LayerConstant* layer = New<LayerConstant>(allocator);
    layer->m_DefaultWeight = description.layerDefaultWeight;
    layer->m_LayerBlendingMode =
        static_cast<int32_t>(description.additiveLayer ? LayerBlendingMode::kAdditive : LayerBlendingMode::kOverride);
    layer->m_BodyMask.word0 = description.bodyMaskWord0;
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
AvatarConstant* WriteAvatar(const AvatarDescription& description, RuntimeBaseAllocator& allocator)
{
    AvatarConstant* avatar = New<AvatarConstant>(allocator);
    const uint32_t nodes = static_cast<uint32_t>(description.nodeNames.size());
    if (nodes != 0)
    {
        Skeleton* skeleton = CreateSkeleton(nodes, 1, allocator);
        SkeletonPose* pose = CreateSkeletonPose(nodes, allocator);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < nodes; ++i)
        {
            skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
            skeleton->m_ID[i] = NameID(description.nodeNames[i]);
            ids.push_back(skeleton->m_ID[i]);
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
        human->m_Skeleton.Set(CreateSkeleton(static_cast<uint32_t>(description.humanToAvatar.size()), 0, allocator));
        avatar->m_Human.Set(human);
        avatar->m_HumanSkeletonIndexCount = static_cast<uint32_t>(description.humanToAvatar.size());
        avatar->m_HumanSkeletonIndexArray.Set(NewArray(allocator, description.humanToAvatar));
    }
    return avatar;
}
} // namespace AnimationDataWriter
