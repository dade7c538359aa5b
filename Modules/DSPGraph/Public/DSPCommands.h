/*
 * Gives both threads one layout for what they exchange. The kind tells the receiver which struct
 * to cast the payload to, and nothing checks the match, so sender and receiver must agree on it.
 * Payloads are zeroed with memset when a message is recycled, so the structs must stay plain data
 * with no clean-up of their own. Some pointers in them carry ownership, which
 * DSPGraph::ReleaseUnappliedCommand gives up when a command is dropped.
 */
#pragma once
// The command and event kinds that cross between the main thread and a graph's mixing side, and
// the arguments each command carries in its message's 128-byte payload.
#include "Modules/DSPGraph/Public/DSPHandle.h"
#include "Modules/DSPGraph/Public/DSPParameter.h"

#include <cstdint>

struct JobReflectionData;
struct JobAllocation;
class AudioSampleProvider;

// A message's block has this size whatever its kind, so a recycled message can carry the next
// command or event.
constexpr size_t kDSPPayloadSize = 128;

enum class DSPCommandKind : int64_t
{
    kCreateNode = 0,
    kSetParameter = 1,
    kAddParameterKey = 2,
    kUpdateJob = 3,
    kConnect = 4,
    kDisconnect = 5,
    kDisconnectNodes = 6,
    kSetAttenuation = 7,
    kAddAttenuationKey = 8,
    kDestroyNode = 9,
    kAddPort = 10,
    kSetSampleProvider = 11,
    kUnused = 12,
    kRemoveSampleProvider = 13,
    // Takes no arguments; SubmitClear queues it with the payload left unfilled.
    kClearNodes = 14,
    kRequestClear = 15,
};

// An event's kind is stored in a pointer-sized word of its message, whereas a command's kind sits
// beside the message in its block's entry list.
enum class DSPEventKind : int64_t
{
    kDisposeJob = 0,
    kClearRequested = 1,
    kNodeEvent = 2,
    kUpdateCompleted = 3,
};

struct DSPPortDescription
{
    uint32_t channels = 0;
    uint32_t format = 0;
    bool operator==(const DSPPortDescription& other) const
    {
        return channels == other.channels && format == other.format;
    }
};

struct DSPParameterDescription
{
    float unused[2] = {0, 0};
    float initial = 0;
};

struct DSPProviderArrayDescription
{
    uint8_t isArray = 0;
    int32_t size = 0;
};

// Owns jobData and allocations until it is applied. Dropped before that, both are freed and the
// node handle is returned; parameters and providerArrays are left alone.
struct CreateNodeCommand
{
    DSPHandle node;
    const JobReflectionData* reflection;
    void* jobData;
    const DSPParameterDescription* parameters;
    int32_t parameterCount;
    const DSPProviderArrayDescription* providerArrays;
    int32_t providerArrayCount;
    JobAllocation* allocations;
};
struct SetParameterCommand
{
    DSPHandle node;
    const JobReflectionData* expected;
    uint32_t parameter;
    float value;
    uint32_t length;
};
struct AddParameterKeyCommand
{
    DSPHandle node;
    const JobReflectionData* expected;
    uint32_t parameter;
    uint64_t clock;
    float value;
    uint8_t sustain;
};
// updateData comes from the temporary audio label and is freed under it if the command is dropped.
struct UpdateJobCommand
{
    DSPHandle node;
    DSPHandle request;
    void* fence;
    void* updateData;
    const JobReflectionData* updateReflection;
    const JobReflectionData* expected;
};
struct ConnectCommand
{
    // Allocated before the command is sent, so it goes back to the free list if the command is
    // dropped.
    DSPHandle connection;
    DSPHandle outputNode;
    uint32_t outputPort;
    DSPHandle inputNode;
    uint32_t inputPort;
};
struct DisconnectCommand
{
    DSPHandle connection;
};
struct DisconnectNodesCommand
{
    DSPHandle outputNode;
    uint32_t outputPort;
    DSPHandle inputNode;
    uint32_t inputPort;
};
struct SetAttenuationCommand
{
    DSPHandle connection;
    DSPValue value;
    uint32_t length;
};
struct AddAttenuationKeyCommand
{
    DSPHandle connection;
    uint64_t clock;
    DSPValue value;
    uint8_t sustain;
};
struct DestroyNodeCommand
{
    DSPHandle node;
};
struct AddPortCommand
{
    DSPHandle node;
    DSPPortDescription port;
    uint8_t isInput;
};
struct SetSampleProviderCommand
{
    DSPHandle node;
    AudioSampleProvider* provider; // one reference, dropped when the message is recycled
    uint32_t arrayIndex;
    int32_t itemIndex;
    uint8_t insert;
    uint8_t trackID;
};
struct RemoveSampleProviderCommand
{
    DSPHandle node;
    int32_t arrayIndex;
    int32_t itemIndex;
};

// Hands the job's data and its allocation list to whoever disposes it. The sender must clear its
// own list pointer, as the graph's destructor does for node 0, or two holders would free the same
// blocks.
struct DisposeJobEvent
{
    void* jobData;
    const JobReflectionData* reflection;
    JobAllocation* allocations;
};
struct UpdateCompletedEvent
{
    DSPHandle request;
    void* updateData;
    uint8_t failed;
};
// Followed by the event data in the same block.
struct NodeEventHeader
{
    DSPHandle node;
    int64_t key;
};

// The payload block has a fixed size and the structs are laid over it by cast, so an oversized one
// would write past its end. Only these four are checked; a new or grown command needs its own term
// here.
static_assert(sizeof(CreateNodeCommand) <= kDSPPayloadSize && sizeof(UpdateJobCommand) <= kDSPPayloadSize &&
              sizeof(AddAttenuationKeyCommand) <= kDSPPayloadSize && sizeof(ConnectCommand) <= kDSPPayloadSize);
