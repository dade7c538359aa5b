#pragma once
// Builds the animation runtime's constant records in memory, as an asset would load them: blend
// trees node by node, controllers from parameters, a layer, its state machine and states, and whole
// controller assets (layers, sub-state machines, selectors, clips by position) by names. The
// identifiers come from the same names (CRC-32), so a name table and the records agree; avatars
// from a chain of named nodes with an optional human mapping. Everything
// is taken from the allocator given and freed with the runtime's own destroy functions
// (DestroyBlendTreeConstant, DestroyControllerConstant). Test-side; one thread.
#include "Modules/Animation/Controllers/AnimatorController.h"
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
    bool canTransitionToSelf = false;
    // In a controller asset's layer: the destination by name, in place of the index.
    std::string destinationName;
    bool orderedInterruption = true;
    bool fixedDuration = false; // the duration in seconds
};

struct StateDescription
{
    std::string name;
    kinetra::BlendTreeConstant* blendTree = nullptr; // owned by the controller once written
    float speed = 1;
    float cycleOffset = 0;
    std::vector<TransitionDescription> transitions;
    // In a controller asset's layer: the sub-state machine holding the state ("" for none, else a
    // path below the layer such as "Jumps"), the clip it plays (its position in the clip list, -1:
    // none or the blend tree above) and how long it lasts, whether it loops, its tag.
    std::string subMachine;
    int32_t clip = -1;
    float clipDuration = 1;
    bool loop = false;
    std::string tag;
    // The float parameter driving the state's speed ("" for none); whether it writes defaults.
    std::string speedParameter;
    bool writeDefaultValues = true;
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

// An entry or exit selector of a layer's state machine or of one of its sub-state machines, with a
// transition to each state named (the first condition-free).
struct SelectorDescription
{
    std::string subMachine; // "" for the layer's own
    bool entry = true;
    std::vector<std::string> destinations;
    std::vector<ConditionDescription> conditions; // on every transition after the first
    bool conditionsOnFirst = false;               // and on the first one too
};

// A layer with a state machine of its own; its first state is the default one.
struct LayerDescription
{
    std::string name;
    std::vector<StateDescription> states;
    std::vector<TransitionDescription> anyStateTransitions;
    std::vector<SelectorDescription> selectors;
    float defaultWeight = 1;
    bool additive = false;
    // A synchronized layer: the earlier layer whose state machine it plays (its own states are then
    // left out: it plays that machine's motions), and whether its weight counts in that machine's
    // timing; -1: a state machine of its own.
    int32_t synchronizedWith = -1;
    bool syncedLayerAffectsTiming = false;
};

// A controller asset's graph by names: its parameters and layers.
struct ControllerAssetDescription
{
    std::vector<ParameterDescription> parameters;
    std::vector<LayerDescription> layers;
};

struct WrittenControllerAsset
{
    kinetra::ControllerConstant* constant = nullptr;
    // Every name the graph holds a hash of (parameters, layers, states, their paths and tags,
    // sub-state machines), with that hash, each once.
    std::vector<std::pair<uint32_t, std::string>> names;
};

// A whole controller graph, every record from allocator (a kinetra::memory::ChainedAllocator: the
// records are freed with it). A transition naming no state of its layer gets destination 0.
WrittenControllerAsset WriteControllerAsset(const ControllerAssetDescription& description,
                                            kinetra::RuntimeBaseAllocator& allocator);
// Gives a controller asset the described graph (in its blob allocator, with every optional record
// and its measured size), the graph's name table and the clip list its leaves index; returns the
// graph, which the controller holds.
kinetra::ControllerConstant* FillAnimatorController(AnimatorController& controller,
                                                    const ControllerAssetDescription& description,
                                                    const dynamic_array<PPtr<AnimationClip>>& clips);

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
