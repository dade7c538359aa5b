// The natives of QuarnEngine.Experimental.Audio.DSPCommandBlock: each fills one command's payload in a
// block of a live graph, which the mixing side applies after the block's Complete. What a command owns
// (a new node's job data and descriptions, an update's data, a provider reference) is made here, so a
// refusal raises before anything is made or queued. Main thread only: the block table belongs to it.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/ScriptJobs/JobReflectionData.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <cstring>

namespace DSPCommandBlockBindingsCpp
{
// The parameter descriptions follow the job struct at this alignment in the node's one block.
constexpr size_t kDescriptionAlignment = 16;

// Rounds size up to a multiple of alignment, which must not be zero. With an alignment of 16, 20
// becomes 32, while 16 and 0 stay as they are.
size_t RoundUp(size_t size, size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

// Resolves the graph for a native. The thread is checked first, before the factory is asked for
// anything. A missing factory, a null handle and a handle the factory does not resolve all end in
// the same exception.
DSPGraph& MainThreadGraphOrRaise(const DSPHandle* graph)
{
    if (!CurrentThread::IsMainThread())
        ScriptingRaiseInvalidOperationException("A DSPCommandBlock can only be used from the main thread.");
    DSPGraphFactory* factory = DSPGraphFactory::GetIfExists();
    DSPGraph* target = factory != nullptr && graph != nullptr ? factory->GetGraph(*graph) : nullptr;
    if (target == nullptr)
        ScriptingRaiseArgumentException("The DSPGraph is invalid. It has either been disposed or was never created.");
    return *target;
}

// The common entry check of the natives that work on an existing block. The graph is resolved
// first because it is the graph that knows which of its blocks are open.
DSPGraph& BlockGraphOrRaise(const DSPHandle* graph, const DSPHandle* block)
{
    DSPGraph& target = MainThreadGraphOrRaise(graph);
    if (block == nullptr || !target.IsCommandBlockOpen(*block))
        ScriptingRaiseArgumentException(
            "The DSPCommandBlock is invalid. It has either been completed, been cancelled or was never created.");
    return target;
}

// Checks only for null and takes the pointer for a JobReflectionData as it is. Commands store the
// record's address and not a copy, so the record must outlive the commands that name it.
const JobReflectionData& RecordOrRaise(void* jobReflectionData)
{
    if (jobReflectionData == nullptr)
        ScriptingRaiseArgumentException("The job reflection data must not be null.");
    return *static_cast<const JobReflectionData*>(jobReflectionData);
}

// A copy of the job struct the record describes, under label, with extra bytes after it at
// extraOffset; never null, as a node's job data marks that it has a job to dispose.
uint8_t* CopyJobStruct(const JobReflectionData& record, const void* jobData, MemLabelId label, size_t extra,
                       size_t& extraOffset)
{
    // A struct size of zero or less counts as an empty struct, and only then may jobData be null.
    const size_t size = record.structSize > 0 ? static_cast<size_t>(record.structSize) : 0;
    if (size > 0 && jobData == nullptr)
        ScriptingRaiseArgumentException("The job data must not be null.");
    // The extra bytes start at an aligned offset. A struct of 20 bytes with 40 extra bytes gives
    // offset 32 and a block of 72, of which only the first 20 are filled here; the caller fills
    // the extra part.
    extraOffset = RoundUp(size, kDescriptionAlignment);
    const size_t total = extraOffset + extra;
    auto* copy = static_cast<uint8_t*>(QUARN_MALLOC(label, total > 0 ? total : 1));
    if (size > 0)
        std::memcpy(copy, jobData, size);
    return copy;
}

// Copies the four floats as raw bytes, so Vector4f has to begin with them in lane order.
DSPValue ValueOf(const Vector4f* value)
{
    DSPValue lanes;
    std::memcpy(lanes.lanes, value, sizeof(lanes.lanes));
    return lanes;
}
} // namespace DSPCommandBlockBindingsCpp

namespace DSPGraphBindings
{
// Needs only a live graph, as there is no block to check yet. The handle written here is the one
// the other natives take as block.
void Internal_CreateCommandBlock(const DSPHandle* graph, DSPHandle* block)
{
    *block = DSPCommandBlockBindingsCpp::MainThreadGraphOrRaise(graph).BeginCommandBlock();
}
} // namespace DSPGraphBindings

namespace DSPCommandBlockBindings
{
using namespace DSPCommandBlockBindingsCpp;

// Queues the creation of a node and hands its handle out at once. The handle's index stays -1
// until the mixing side places the node, but further commands can already name it.
void Internal_CreateNode(const DSPHandle* graph, const DSPHandle* block, void* jobReflectionData, void* jobData,
                         void* parameterDescriptions, int32_t parameterCount, void* providerArrayDescriptions,
                         int32_t providerArrayCount, DSPHandle* node)
{
    DSPGraph& target = BlockGraphOrRaise(graph, block);
    const JobReflectionData& record = RecordOrRaise(jobReflectionData);
    // Tested while the counts are still signed; converted to size_t, a count of -1 would turn into
    // a huge size.
    if (parameterCount < 0 || providerArrayCount < 0)
        ScriptingRaiseArgumentException("The parameter and provider-array counts must not be negative.");
    if ((parameterCount > 0 && parameterDescriptions == nullptr) ||
        (providerArrayCount > 0 && providerArrayDescriptions == nullptr))
        ScriptingRaiseArgumentException("The parameter and provider-array descriptions must not be null.");
    // One block that the node owns: the job struct, then the two description arrays, which the node
    // reads while it is created on the mixing side and goes with the job data when it is disposed.
    const size_t parametersSize = static_cast<size_t>(parameterCount) * sizeof(DSPParameterDescription);
    const size_t providersSize = static_cast<size_t>(providerArrayCount) * sizeof(DSPProviderArrayDescription);
    // The second array starts at an offset that suits its own type. If the parameters took 20
    // bytes and the provider descriptions needed an alignment of 8, they would start at 24.
    const size_t providersOffset = RoundUp(parametersSize, alignof(DSPProviderArrayDescription));
    size_t descriptionsOffset = 0;
    // Makes its own check of jobData before it allocates, so a refusal there leaves nothing to
    // free.
    uint8_t* owned = CopyJobStruct(record, jobData, kMemAudio, providersOffset + providersSize, descriptionsOffset);
    uint8_t* descriptions = owned + descriptionsOffset;
    // An empty array may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (parametersSize > 0)
        std::memcpy(descriptions, parameterDescriptions, parametersSize);
    if (providersSize > 0)
        std::memcpy(descriptions + providersOffset, providerArrayDescriptions, providersSize);

    *node = target.AllocateHandle();
    // The command takes over the owned block, and both description pointers point into it. They
    // are set even for empty arrays, so the counts and not the pointers tell whether there is
    // something to read.
    target.AddCommand(
        *block, DSPCommandKind::kCreateNode,
        CreateNodeCommand{*node, &record, owned, reinterpret_cast<const DSPParameterDescription*>(descriptions),
                          parameterCount,
                          reinterpret_cast<const DSPProviderArrayDescription*>(descriptions + providersOffset),
                          providerArrayCount, nullptr});
}

// Only the graph and the block are checked here. The node may itself still be waiting in this
// block as a create command, so the main thread cannot demand that it is already placed.
void Internal_AddPort(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* node, uint32_t channels,
                      uint32_t format, bool isInput)
{
    BlockGraphOrRaise(graph, block)
        .AddCommand(*block, DSPCommandKind::kAddPort,
                    AddPortCommand{*node, DSPPortDescription{channels, format}, static_cast<uint8_t>(isInput ? 1 : 0)});
}

void Internal_SetParameter(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* node,
                           void* jobReflectionData, uint32_t parameter, float value, uint32_t interpolationLength)
{
    DSPGraph& target = BlockGraphOrRaise(graph, block);
    // The record is checked while the payload is being built, before AddCommand is entered, so a
    // null record raises with nothing queued.
    target.AddCommand(
        *block, DSPCommandKind::kSetParameter,
        SetParameterCommand{*node, &RecordOrRaise(jobReflectionData), parameter, value, interpolationLength});
}

// The clock is passed on without a comparison, because Mix keeps advancing the graph's clock until
// the command is applied. DSPParameter::AddKey is where a key that lies in the past is refused.
void Internal_AddParameterKey(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* node,
                              void* jobReflectionData, uint32_t parameter, uint64_t dspClock, float value, bool sustain)
{
    DSPGraph& target = BlockGraphOrRaise(graph, block);
    target.AddCommand(*block, DSPCommandKind::kAddParameterKey,
                      AddParameterKeyCommand{*node, &RecordOrRaise(jobReflectionData), parameter, dspClock, value,
                                             static_cast<uint8_t>(sustain ? 1 : 0)});
}

// Takes two records: the first describes the job the node is expected to have, the second
// describes the update job, and it is the second one's struct size that decides how much of
// updateJobData is copied.
void Internal_UpdateJob(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* node,
                        void* nodeJobReflectionData, void* updateJobReflectionData, void* updateJobData,
                        const DSPHandle* request)
{
    DSPGraph& target = BlockGraphOrRaise(graph, block);
    const JobReflectionData& expected = RecordOrRaise(nodeJobReflectionData);
    const JobReflectionData& update = RecordOrRaise(updateJobReflectionData);
    // A request without a slot is accepted and means that no request is attached. One with a slot
    // must be live in this graph, and this is tested before the data is copied so that a refusal
    // leaves no allocation behind.
    if (request->slot != nullptr && target.GetUpdateRequest(*request) == nullptr)
        ScriptingRaiseArgumentException("The DSPNodeUpdateRequest is not a live request of this DSPGraph.");
    // The copy becomes the request's result, which the graph frees under the native-array label.
    size_t unused = 0;
    // Nothing follows the struct in this block, so the extra size is 0 and the offset is ignored.
    void* data = CopyJobStruct(update, updateJobData, kMemNativeArray, 0, unused);
    target.AddCommand(*block, DSPCommandKind::kUpdateJob,
                      UpdateJobCommand{*node, *request, nullptr, data, &update, &expected});
}

// The feeding side comes first here and in ConnectCommand, while DSPGraph::Connect takes the
// receiving side first. Passing the arguments through in the same order would reverse the
// direction of the sound.
void Internal_Connect(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* output, uint32_t outputPort,
                      const DSPHandle* input, uint32_t inputPort, DSPHandle* connection)
{
    DSPGraph& target = BlockGraphOrRaise(graph, block);
    *connection = target.AllocateHandle();
    // The connection handle is already in the caller's hands, but its index stays -1 until
    // DSPGraph::Connect stores the table entry. Port numbers, formats and cycles are checked
    // there, not here.
    target.AddCommand(*block, DSPCommandKind::kConnect,
                      ConnectCommand{*connection, *output, outputPort, *input, inputPort});
}

void Internal_Disconnect(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* connection)
{
    BlockGraphOrRaise(graph, block).AddCommand(*block, DSPCommandKind::kDisconnect, DisconnectCommand{*connection});
}

// Names the connection by its two ends instead of a handle. The four values identify at most one
// connection, since Connect refuses duplicates.
void Internal_DisconnectNodes(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* output,
                              uint32_t outputPort, const DSPHandle* input, uint32_t inputPort)
{
    BlockGraphOrRaise(graph, block)
        .AddCommand(*block, DSPCommandKind::kDisconnectNodes,
                    DisconnectNodesCommand{*output, outputPort, *input, inputPort});
}

// The vector is copied into the payload during the call, so the caller may reuse it at once. All
// four lanes travel with the command, though MixNode reads only the first as the gain.
void Internal_SetAttenuation(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* connection,
                             const Vector4f* value, uint32_t interpolationLength)
{
    BlockGraphOrRaise(graph, block)
        .AddCommand(*block, DSPCommandKind::kSetAttenuation,
                    SetAttenuationCommand{*connection, ValueOf(value), interpolationLength});
}

// As with parameter keys, the clock is not compared here; the key is queued with the value copied
// and the sustain flag stored as a byte.
void Internal_AddAttenuationKey(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* connection,
                                uint64_t dspClock, const Vector4f* value, bool sustain)
{
    BlockGraphOrRaise(graph, block)
        .AddCommand(
            *block, DSPCommandKind::kAddAttenuationKey,
            AddAttenuationKeyCommand{*connection, dspClock, ValueOf(value), static_cast<uint8_t>(sustain ? 1 : 0)});
}

// Only queues the request. The node and its connections stay in the graph until the mixing side
// reaches the command, so blocks mixed before that still contain it.
void Internal_DestroyNode(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* node)
{
    BlockGraphOrRaise(graph, block).AddCommand(*block, DSPCommandKind::kDestroyNode, DestroyNodeCommand{*node});
}

void Internal_SetSampleProvider(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* node,
                                uint32_t providerId, int32_t arrayIndex, int32_t index, bool insert)
{
    DSPGraph& target = BlockGraphOrRaise(graph, block);
    // The payload's reference, dropped when the mixing side has applied (or a cancel dropped) it.
    AudioSampleProvider* provider = nullptr;
    // An ID of 0 skips the lookup and queues a null provider, while an unknown ID raises. The
    // block was checked before this point, so a call refused for its block holds no reference.
    if (providerId != 0 && !AudioSampleProvider::Acquire(providerId, &provider))
        ScriptingRaiseArgumentException("No AudioSampleProvider has the ID %u.", providerId);
    // arrayIndex becomes unsigned here, which turns -1 into 4294967295, while index keeps its
    // sign.
    target.AddCommand(*block, DSPCommandKind::kSetSampleProvider,
                      SetSampleProviderCommand{*node, provider, static_cast<uint32_t>(arrayIndex), index,
                                               static_cast<uint8_t>(insert ? 1 : 0), 1});
}

void Internal_RemoveSampleProvider(const DSPHandle* graph, const DSPHandle* block, const DSPHandle* node,
                                   int32_t arrayIndex, int32_t index)
{
    BlockGraphOrRaise(graph, block)
        .AddCommand(*block, DSPCommandKind::kRemoveSampleProvider,
                    RemoveSampleProviderCommand{*node, arrayIndex, index});
}

void Internal_RequestClear(const DSPHandle* graph, const DSPHandle* block)
{
    DSPGraph& target = BlockGraphOrRaise(graph, block);
    // The payload is a message that the graph allocates, and it is requested only after the block
    // has passed its check.
    target.AddCommand(*block, DSPCommandKind::kRequestClear, target.AllocateMessage());
}

// Hands the whole block over at once. Afterwards the block no longer counts as open, so another
// command, a second Complete or a Cancel on the same handle raises.
void Internal_Complete(const DSPHandle* graph, const DSPHandle* block)
{
    BlockGraphOrRaise(graph, block).SubmitCommandBlock(*block);
}

// Ends the block without applying it. What its payloads own, such as a provider reference, is then
// dropped by the cancel and not by the mixing side.
void Internal_Cancel(const DSPHandle* graph, const DSPHandle* block)
{
    BlockGraphOrRaise(graph, block).CancelCommandBlock(*block);
}
} // namespace DSPCommandBlockBindings
