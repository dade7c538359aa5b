#pragma once
// Builds the animation runtime's constant records in memory, as an asset would load them: blend
// trees node by node, and controllers from parameters, a layer, its state machine and states. The
// identifiers come from the same names (CRC-32), so a name table and the records agree; avatars
// from a chain of named nodes with an optional human mapping. Everything
// is taken from the allocator given and freed with the runtime's own destroy functions
// (DestroyBlendTreeConstant, DestroyControllerConstant). Test-side; one thread.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/BlendTree.h"
#include "Modules/Animation/kinetra/Controller.h"

#include <string>
#include <vector>

namespace AnimationDataWriter
{
// The identifier of a parameter, state or path name.
uint32_t NameID(const std::string& name);

class BlendTreeWriter
{
public:
    explicit BlendTreeWriter(kinetra::RuntimeBaseAllocator& allocator) : m_Allocator(allocator) {}
    // Frees what Build has not handed over.
    ~BlendTreeWriter();
    BlendTreeWriter(const BlendTreeWriter&) = delete;
    BlendTreeWriter& operator=(const BlendTreeWriter&) = delete;

    // Nodes in index order: a parent before its children. eventX, eventY: parameter identifiers.
    kinetra::BlendTreeNodeConstant& AddNode(kinetra::BlendTreeType type, const std::vector<uint32_t>& children,
                                            uint32_t eventX = 0, uint32_t eventY = 0);
    kinetra::BlendTreeNodeConstant& AddLeaf(uint32_t clip, float duration = 1);
    void Set1D(kinetra::BlendTreeNodeConstant& node, const std::vector<float>& thresholds);
    // Positions, each child every other's neighbour, with the pair data an asset build derives: for
    // the directional rule (angle difference, magnitude difference; inverse mean magnitude), else
    // the position difference and its inverse squared length.
    void Set2D(kinetra::BlendTreeNodeConstant& node, const std::vector<kinetra::float2>& positions, bool polar);
    void SetDirect(kinetra::BlendTreeNodeConstant& node, const std::vector<uint32_t>& parameterIDs, bool normalised);
    // The tree; the caller owns it from here on.
    kinetra::BlendTreeConstant* Build();

private:
    kinetra::RuntimeBaseAllocator& m_Allocator;
    std::vector<kinetra::BlendTreeNodeConstant*> m_Nodes;
};

struct ParameterDescription
{
    std::string name;
    kinetra::ValueType type;
    float defaultValue = 0; // floats; ints and bools take it converted
};

struct ConditionDescription
{
    uint32_t mode = 1;
    std::string parameter; // its identifier is stored
    float threshold = 0;
    float exitTime = 0;
};

struct TransitionDescription
{
    uint32_t destination = 0; // a state's index
    float duration = 0.25f;
    float offset = 0;
    float exitTime = 0.9f;
    bool hasExitTime = false;
    int32_t interruptionSource = 0;
    std::vector<ConditionDescription> conditions;
};

struct StateDescription
{
    std::string name;
    kinetra::BlendTreeConstant* blendTree = nullptr; // owned by the controller once written
    float speed = 1;
    float cycleOffset = 0;
    std::vector<TransitionDescription> transitions;
};

struct ControllerDescription
{
    std::vector<ParameterDescription> parameters;
    float layerDefaultWeight = 1;
    bool additiveLayer = false;
    uint32_t synchronizedLayerCount = 1;
    // One state without transitions and nothing below: the shape DestroyControllerConstant frees.
    StateDescription state;
    // The rest of the state machine (states after the first, transitions, an entry selector with
    // one transition to each state listed) and the layer's masks hold records that
    // DestroyControllerConstant leaves: a controller with any of them is written into an arena
    // (kinetra::memory::ChainedAllocator), as a loaded one lives.
    std::vector<StateDescription> moreStates;
    std::vector<TransitionDescription> anyStateTransitions;
    std::vector<uint32_t> entryDestinations;
    uint32_t bodyMaskWord0 = 0;
    std::vector<std::pair<std::string, float>> skeletonMask; // path and weight
};

// A controller constant of one layer and one state machine; in its one-state shape free it with
// kinetra::DestroyControllerConstant and the same allocator.
kinetra::ControllerConstant* WriteController(const ControllerDescription& description,
                                             kinetra::RuntimeBaseAllocator& allocator);
struct AvatarDescription
{
    // The avatar skeleton as a chain: node i's parent is i - 1, its identifier NameID of its name.
    std::vector<std::string> nodeNames;
    // Node i's translation in the avatar pose is (i, 0, 0).
    int32_t rootMotionBone = -1;
    // Humanoid when not empty: for each human-skeleton node, its avatar node or -1.
    std::vector<int32_t> humanToAvatar;
};

// An avatar constant; free it with kinetra::DestroyAvatarConstant and the same allocator.
kinetra::AvatarConstant* WriteAvatar(const AvatarDescription& description, kinetra::RuntimeBaseAllocator& allocator);
} // namespace AnimationDataWriter
