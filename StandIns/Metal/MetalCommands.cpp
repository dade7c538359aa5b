/*
 * Turns encoder calls into a record kept by the command buffer, and completes committed buffers on
 * one background thread. Encoder methods go through Record to MTLCommandBuffer::Append, which
 * stores the call and retains its objects. Draws and dispatches stop there, while buffer fills,
 * copies and pass clears also change memory at once, on the encoding thread. enqueue or commit
 * puts the buffer in the completion queue, and Complete later stamps its times, runs its handlers
 * and wakes waiters. Encoding and adding handlers must be over before commit, because those lists
 * have no lock. Queue, commit observer and GPU duration are shared by the whole process.
 */
#include "StandIns/Metal/MetalCommands.h"

#include "StandIns/Metal/MetalDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace MetalCommandsCpp
{
// Seconds that Complete adds to a buffer's start time to get its end time. Nothing sleeps for it:
// with 0.5, a buffer starting at 100.0 reports an end of 100.5 straight away.
std::atomic<double> gGPUDuration{0.0};

// The layer's completion thread: committed command buffers in commit order. Started on the first
// commit and joined when the process ends.
class CompletionThread
{
public:
    // Drains before joining: Run leaves its loop only when the front buffer is not ready, so
    // buffers already committed in sequence still complete and run their handlers at exit. An
    // enqueued buffer that was never committed ends the drain there.
    ~CompletionThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
            m_Held = false;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    // Takes the buffer's place in the completion order (at enqueue or commit); it completes once
    // committed and every buffer before it completed.
    void Push(MTLCommandBuffer* buffer)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Pending.push_back(buffer);
            if (!m_Thread.joinable())
                m_Thread = std::thread([this] { Run(); });
        }
        m_Wake.notify_all();
    }

    // Wakes the thread after a buffer that already has its place in the queue was committed.
    void Notify()
    {
        {
            // The empty locked block matters. The committed flag is set outside m_Mutex, so
            // without the lock the change could fall between Run's test of its condition and its
            // going to sleep, and the wake-up would be lost.
            std::lock_guard<std::mutex> lock(m_Mutex);
        }
        m_Wake.notify_all();
    }

    // While held, committed buffers pile up in order and none is started; one already being
    // completed carries on. Lifting the hold wakes Run, which works through the backlog.
    void SetHeld(bool held)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Held = held;
        }
        m_Wake.notify_all();
    }

    // Returns once no buffer is being completed and the front one is missing or uncommitted. With
    // the queue held and a committed buffer in front, it blocks until the hold is lifted. Called
    // from a completed handler it would never return, as m_Running stays true until that handler
    // ends.
    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Idle.wait(lock, [this] { return !FrontReady() && !m_Running; });
    }

    // Compares against the id Run stored, not m_Thread's own, which Push may be assigning at that
    // moment. Before the thread starts, m_Id is the default id, which matches no running thread,
    // so the answer is false.
    bool IsThisThread() const { return std::this_thread::get_id() == m_Id.load(); }

private:
    // Thread body: takes one buffer at a time off the front and completes it without the lock, so
    // completions never overlap and follow queue order.
    void Run()
    {
        m_Id.store(std::this_thread::get_id());
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            // Stopping overrides the hold, so a held queue cannot keep the process from ending.
            m_Wake.wait(lock, [this] { return m_Stopping || (!m_Held && FrontReady()); });
            // Stopping alone is not enough to leave: a ready front buffer is completed first, and
            // the test is made again for the next one.
            if (!FrontReady() && m_Stopping)
                return;
            MTLCommandBuffer* buffer = m_Pending.front();
            m_Pending.pop_front();
            // Set before the lock is dropped. The buffer has already left m_Pending, so without
            // this flag WaitIdle could see an idle queue while its handlers still run.
            m_Running = true;
            // Handlers may commit or enqueue further buffers, and Push takes m_Mutex; holding it
            // across Complete would deadlock.
            lock.unlock();
            buffer->Complete();
            // Comes after Complete has returned, so the buffer outlives its own final notify even
            // if a woken waiter drops the last outside reference. This may destroy the buffer, so
            // it is not touched again.
            buffer->release(); // the reference commit took
            lock.lock();
            m_Running = false;
            m_Idle.notify_all();
        }
    }

    // A buffer enqueued and still uncommitted keeps every later one waiting (m_Mutex held).
    bool FrontReady() const { return !m_Pending.empty() && m_Pending.front()->IsCommitted(); }

    std::mutex m_Mutex;
    // Wakes Run: a push, a commit, a change of the hold, or the stop.
    std::condition_variable m_Wake;
    // Wakes WaitIdle after each completed buffer.
    std::condition_variable m_Idle;
    // Holds one reference per entry, taken by enqueue or commit before Push and dropped by Run
    // after completion.
    std::deque<MTLCommandBuffer*> m_Pending; // m_Mutex
    bool m_Held = false;                     // m_Mutex
    bool m_Stopping = false;                 // m_Mutex
    bool m_Running = false;                  // m_Mutex
    // Atomic because IsThisThread reads it from other threads without m_Mutex.
    std::atomic<std::thread::id> m_Id{};
    // Assigned under m_Mutex by the first Push, so two threads pushing at once start only one. The
    // destructor joins it while the mutex and conditions it uses still exist.
    std::thread m_Thread;
};

// The function-local static is built on first use, thread-safely, and destroyed at process exit,
// which is when the drain and join happen. Merely asking for it starts no thread; Push does that.
CompletionThread& GetCompletionThread()
{
    static CompletionThread thread;
    return thread;
}

std::mutex s_ObserverMutex;
std::function<void(MTLCommandBuffer&)> s_Observer; // s_ObserverMutex

// Runs the observer with s_ObserverMutex held, so calls from several committing threads come one
// at a time and the observer cannot be swapped in the middle of one. The observer must therefore
// not commit a buffer or set another observer itself: both take this same non-recursive mutex.
void NotifyCommit(MTLCommandBuffer& buffer)
{
    std::lock_guard<std::mutex> lock(s_ObserverMutex);
    if (s_Observer)
        s_Observer(buffer);
}
} // namespace MetalCommandsCpp

// An empty function removes the observer. If a commit is inside the old observer, this waits for
// it, so once it returns the old one is no longer running and what it captured can go.
void MTLSetCommitObserver(std::function<void(MTLCommandBuffer&)> observer)
{
    std::lock_guard<std::mutex> lock(MetalCommandsCpp::s_ObserverMutex);
    MetalCommandsCpp::s_Observer = std::move(observer);
}

void MTLSetCompletionHeld(bool held)
{
    MetalCommandsCpp::GetCompletionThread().SetHeld(held);
}

bool MTLIsCompletionThread()
{
    return MetalCommandsCpp::GetCompletionThread().IsThisThread();
}

// Waits for the whole queue rather than one buffer; see WaitIdle for when it blocks.
void MTLWaitForCompletionIdle()
{
    MetalCommandsCpp::GetCompletionThread().WaitIdle();
}

// --- encoders ---
void MTLCommandEncoder::Record(const char* name, std::vector<double> numbers, std::vector<MTLObject*> objects,
                               std::string text)
{
    MTLRecordedCall call;
    // The encoder's position in its command buffer's list, which ties the call to its encoder when
    // calls of several encoders share one record.
    call.encoder = m_Index;
    call.name = name;
    call.numbers = std::move(numbers);
    // Null objects keep their place, so an object's position in the record still tells which
    // argument it was.
    call.objects.assign(objects.begin(), objects.end());
    call.text = std::move(text);
    // objects goes along a second time because Append retains from that list; the record itself
    // holds plain pointers.
    m_Owner.Append(std::move(call), objects);
}

// Recorded like any other call, so the end of an encoder shows in the record at its place in the
// sequence.
void MTLCommandEncoder::endEncoding()
{
    Record("endEncoding", {});
    m_Ended = true;
}

void MTLCommandEncoder::pushDebugGroup(const std::string& name)
{
    Record("pushDebugGroup", {}, {}, name);
}

void MTLCommandEncoder::popDebugGroup()
{
    Record("popDebugGroup", {});
}

void MTLCommandEncoder::insertDebugSignpost(const std::string& name)
{
    Record("insertDebugSignpost", {}, {}, name);
}

void MTLCommandEncoder::updateFence(MTLFence* fence)
{
    Record("updateFence", {}, {fence});
}

void MTLCommandEncoder::waitForFence(MTLFence* fence)
{
    Record("waitForFence", {}, {fence});
}

// The call is recorded even for an index past the last colour attachment; only the pass update is
// bounded. The pass then shows the store action last set, not the one the encoder was created
// with.
void MTLRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, uint32_t index)
{
    Record("setColorStoreAction", {double(action), double(index)});
    if (index < kMTLMaxColorAttachments)
        m_Pass.colorAttachments[index].storeAction = action;
}

void MTLRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    Record("setDepthStoreAction", {double(action)});
    m_Pass.depthAttachment.storeAction = action;
}

void MTLRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    Record("setStencilStoreAction", {double(action)});
    m_Pass.stencilAttachment.storeAction = action;
}

// Recorded under the same name as the plain updateFence. The two differ in their numbers: this one
// carries the stage mask, the plain one has none.
void MTLRenderCommandEncoder::updateFenceAfterStages(MTLFence* fence, uint32_t stages)
{
    Record("updateFence", {double(stages)}, {fence});
}

// Shares the name "waitForFence" with the plain form in the same way, with the stage mask as its
// single number.
void MTLRenderCommandEncoder::waitForFenceBeforeStages(MTLFence* fence, uint32_t stages)
{
    Record("waitForFence", {double(stages)}, {fence});
}

void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* state)
{
    Record("setRenderPipelineState", {}, {state});
}

void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    Record("setDepthStencilState", {}, {state});
}

void MTLRenderCommandEncoder::setVertexBuffer(MTLBuffer* buffer, size_t offset, uint32_t index)
{
    Record("setVertexBuffer", {double(offset), double(index)}, {buffer});
}

void MTLRenderCommandEncoder::setFragmentBuffer(MTLBuffer* buffer, size_t offset, uint32_t index)
{
    Record("setFragmentBuffer", {double(offset), double(index)}, {buffer});
}

void MTLRenderCommandEncoder::setVertexBufferOffset(size_t offset, uint32_t index)
{
    Record("setVertexBufferOffset", {double(offset), double(index)});
}

void MTLRenderCommandEncoder::setFragmentBufferOffset(size_t offset, uint32_t index)
{
    Record("setFragmentBufferOffset", {double(offset), double(index)});
}

namespace MetalCommandsCpp
{
// A ranged call's record: first and count, then the offsets; the buffers as its objects.
void RecordRange(std::vector<double>& numbers, std::vector<MTLObject*>& objects, MTLBuffer* const* buffers,
                 const size_t* offsets, uint32_t first, uint32_t count)
{
    // Replaces what numbers held. For first 2, count 2 and offsets 0 and 256 the result is {2, 2,
    // 0, 256}, with two buffers in objects.
    numbers = {double(first), double(count)};
    for (uint32_t i = 0; i < count; ++i)
    {
        // Both arrays are read from 0, not from first: entry i belongs to binding index first + i.
        // They must hold at least count entries.
        numbers.push_back(double(offsets[i]));
        objects.push_back(buffers[i]);
    }
}
} // namespace MetalCommandsCpp

void MTLRenderCommandEncoder::setVertexBuffers(MTLBuffer* const* buffers, const size_t* offsets, uint32_t first,
                                               uint32_t count)
{
    std::vector<double> numbers;
    std::vector<MTLObject*> objects;
    MetalCommandsCpp::RecordRange(numbers, objects, buffers, offsets, first, count);
    Record("setVertexBuffers", std::move(numbers), std::move(objects));
}

void MTLRenderCommandEncoder::setFragmentBuffers(MTLBuffer* const* buffers, const size_t* offsets, uint32_t first,
                                                 uint32_t count)
{
    std::vector<double> numbers;
    std::vector<MTLObject*> objects;
    MetalCommandsCpp::RecordRange(numbers, objects, buffers, offsets, first, count);
    Record("setFragmentBuffers", std::move(numbers), std::move(objects));
}

// Inline bytes are kept in the call's text, as given.
void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, size_t length, uint32_t index)
{
    Record("setVertexBytes", {double(length), double(index)}, {}, std::string(static_cast<const char*>(bytes), length));
}

// The explicit length keeps zero bytes inside the data, and the copy is made here, so the caller
// may reuse its memory as soon as this returns.
void MTLRenderCommandEncoder::setFragmentBytes(const void* bytes, size_t length, uint32_t index)
{
    Record("setFragmentBytes", {double(length), double(index)}, {},
           std::string(static_cast<const char*>(bytes), length));
}

void MTLRenderCommandEncoder::setVertexTexture(MTLTexture* texture, uint32_t index)
{
    Record("setVertexTexture", {double(index)}, {texture});
}

void MTLRenderCommandEncoder::setFragmentTexture(MTLTexture* texture, uint32_t index)
{
    Record("setFragmentTexture", {double(index)}, {texture});
}

namespace
{
// Turns a typed array into the object list Record takes, for texture and sampler ranges. Entry 0
// belongs to slot first, so with first 3 and count 2 the list holds slots 3 and 4. Null entries
// stay in, otherwise later ones would shift to the wrong slot.
template <class T> std::vector<MTLObject*> RangeObjects(T* const* objects, uint32_t count)
{
    std::vector<MTLObject*> list;
    for (uint32_t i = 0; i < count; ++i)
        list.push_back(objects[i]);
    return list;
}
} // namespace

void MTLRenderCommandEncoder::setVertexTextures(MTLTexture* const* textures, uint32_t first, uint32_t count)
{
    Record("setVertexTextures", {double(first), double(count)}, RangeObjects(textures, count));
}

void MTLRenderCommandEncoder::setFragmentTextures(MTLTexture* const* textures, uint32_t first, uint32_t count)
{
    Record("setFragmentTextures", {double(first), double(count)}, RangeObjects(textures, count));
}

void MTLRenderCommandEncoder::setVertexSamplerState(MTLSamplerState* sampler, uint32_t index)
{
    Record("setVertexSamplerState", {double(index)}, {sampler});
}

void MTLRenderCommandEncoder::setVertexSamplerStates(MTLSamplerState* const* samplers, uint32_t first, uint32_t count)
{
    Record("setVertexSamplerStates", {double(first), double(count)}, RangeObjects(samplers, count));
}

void MTLRenderCommandEncoder::setFragmentSamplerStates(MTLSamplerState* const* samplers, uint32_t first,
                                                       uint32_t count)
{
    Record("setFragmentSamplerStates", {double(first), double(count)}, RangeObjects(samplers, count));
}

void MTLRenderCommandEncoder::setFragmentSamplerState(MTLSamplerState* sampler, uint32_t index)
{
    Record("setFragmentSamplerState", {double(index)}, {sampler});
}

void MTLRenderCommandEncoder::setViewport(double x, double y, double width, double height, double znear, double zfar)
{
    Record("setViewport", {x, y, width, height, znear, zfar});
}

void MTLRenderCommandEncoder::setScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    Record("setScissorRect", {double(x), double(y), double(width), double(height)});
}

void MTLRenderCommandEncoder::setCullMode(uint32_t mode)
{
    Record("setCullMode", {double(mode)});
}

void MTLRenderCommandEncoder::setFrontFacingWinding(uint32_t winding)
{
    Record("setFrontFacingWinding", {double(winding)});
}

void MTLRenderCommandEncoder::setDepthBias(float bias, float slope, float clamp)
{
    Record("setDepthBias", {bias, slope, clamp});
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    Record("setStencilReferenceValue", {double(value)});
}

void MTLRenderCommandEncoder::setBlendColor(float r, float g, float b, float a)
{
    Record("setBlendColor", {r, g, b, a});
}

// Only recorded; no vertex is processed and no attachment changes.
void MTLRenderCommandEncoder::drawPrimitives(uint32_t primitive, uint32_t vertexStart, uint32_t vertexCount,
                                             uint32_t instanceCount)
{
    Record("drawPrimitives", {double(primitive), double(vertexStart), double(vertexCount), double(instanceCount)});
}

// The numbers follow the parameter order with the index buffer left out, as it is the call's one
// object: the offset is therefore the fourth number, right after the index type.
void MTLRenderCommandEncoder::drawIndexedPrimitives(uint32_t primitive, uint32_t indexCount, uint32_t indexType,
                                                    MTLBuffer* indexBuffer, size_t indexOffset, uint32_t instanceCount)
{
    Record("drawIndexedPrimitives",
           {double(primitive), double(indexCount), double(indexType), double(indexOffset), double(instanceCount)},
           {indexBuffer});
}

void MTLRenderCommandEncoder::setTessellationFactorBuffer(MTLBuffer* buffer, size_t offset, uint32_t instanceStride)
{
    Record("setTessellationFactorBuffer", {double(offset), double(instanceStride)}, {buffer});
}

void MTLRenderCommandEncoder::setTessellationFactorScale(float scale)
{
    Record("setTessellationFactorScale", {double(scale)});
}

// A null patch index buffer is recorded as a null object, so the object list has one entry either
// way.
void MTLRenderCommandEncoder::drawPatches(uint32_t controlPoints, uint32_t patchStart, uint32_t patchCount,
                                          MTLBuffer* patchIndexBuffer, size_t patchIndexOffset,
                                          uint32_t instanceCount, uint32_t baseInstance)
{
    Record("drawPatches",
           {double(controlPoints), double(patchStart), double(patchCount), double(patchIndexOffset),
            double(instanceCount), double(baseInstance)},
           {patchIndexBuffer});
}

void MTLComputeCommandEncoder::setStageInRegion(const MTLRegion& region)
{
    Record("setStageInRegion", {double(region.origin.x), double(region.origin.y), double(region.origin.z),
                                double(region.size.width), double(region.size.height), double(region.size.depth)});
}

// The indirect overloads get record names of their own, so a reader can tell them from direct
// draws without counting numbers. The counts inside the indirect buffer are not read.
void MTLRenderCommandEncoder::drawPrimitives(uint32_t primitive, MTLBuffer* indirectBuffer, size_t indirectOffset)
{
    Record("drawPrimitivesWithIndirectBuffer", {double(primitive), double(indirectOffset)}, {indirectBuffer});
}

// Two buffers in a fixed order: objects[0] holds the indices, objects[1] the draw arguments.
void MTLRenderCommandEncoder::drawIndexedPrimitives(uint32_t primitive, uint32_t indexType, MTLBuffer* indexBuffer,
                                                    size_t indexOffset, MTLBuffer* indirectBuffer,
                                                    size_t indirectOffset)
{
    Record("drawIndexedPrimitivesWithIndirectBuffer",
           {double(primitive), double(indexType), double(indexOffset), double(indirectOffset)},
           {indexBuffer, indirectBuffer});
}

void MTLComputeCommandEncoder::setComputePipelineState(MTLComputePipelineState* state)
{
    Record("setComputePipelineState", {}, {state});
}

void MTLComputeCommandEncoder::setBuffer(MTLBuffer* buffer, size_t offset, uint32_t index)
{
    Record("setBuffer", {double(offset), double(index)}, {buffer});
}

void MTLComputeCommandEncoder::setBufferOffset(size_t offset, uint32_t index)
{
    Record("setBufferOffset", {double(offset), double(index)});
}

// Same record layout as the render encoder's ranged buffer calls: first, count, then one offset
// per buffer.
void MTLComputeCommandEncoder::setBuffers(MTLBuffer* const* buffers, const size_t* offsets, uint32_t first,
                                          uint32_t count)
{
    std::vector<double> numbers;
    std::vector<MTLObject*> objects;
    MetalCommandsCpp::RecordRange(numbers, objects, buffers, offsets, first, count);
    Record("setBuffers", std::move(numbers), std::move(objects));
}

void MTLComputeCommandEncoder::setBytes(const void* bytes, size_t length, uint32_t index)
{
    Record("setBytes", {double(length), double(index)}, {}, std::string(static_cast<const char*>(bytes), length));
}

void MTLComputeCommandEncoder::setTexture(MTLTexture* texture, uint32_t index)
{
    Record("setTexture", {double(index)}, {texture});
}

void MTLComputeCommandEncoder::setTextures(MTLTexture* const* textures, uint32_t first, uint32_t count)
{
    Record("setTextures", {double(first), double(count)}, RangeObjects(textures, count));
}

void MTLComputeCommandEncoder::setSamplerState(MTLSamplerState* sampler, uint32_t index)
{
    Record("setSamplerState", {double(index)}, {sampler});
}

void MTLComputeCommandEncoder::setSamplerStates(MTLSamplerState* const* samplers, uint32_t first, uint32_t count)
{
    Record("setSamplerStates", {double(first), double(count)}, RangeObjects(samplers, count));
}

// Six numbers: the group counts in x, y, z, then the threads per group in x, y, z. No kernel runs.
void MTLComputeCommandEncoder::dispatchThreadgroups(const MTLSize& groups, const MTLSize& threadsPerGroup)
{
    Record("dispatchThreadgroups",
           {double(groups.width), double(groups.height), double(groups.depth), double(threadsPerGroup.width),
            double(threadsPerGroup.height), double(threadsPerGroup.depth)});
}

void MTLComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* arguments, size_t offset,
                                                                      const MTLSize& threadsPerGroup)
{
    Record("dispatchThreadgroupsWithIndirectBuffer",
           {double(offset), double(threadsPerGroup.width), double(threadsPerGroup.height),
            double(threadsPerGroup.depth)},
           {arguments});
}

// Copies while encoding, not at commit or completion, so the destination holds the new bytes as
// soon as this returns and later CPU writes to the source are not picked up.
void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, size_t sourceOffset, MTLBuffer* destination,
                                           size_t destinationOffset, size_t size)
{
    Record("copyFromBuffer", {double(sourceOffset), double(destinationOffset), double(size)}, {source, destination});
    // A null buffer or a range past either end leaves memory alone, though the call stays in the
    // record. With a 256-byte source, offset 192 and size 64 just fit (256 <= 256); size 65 copies
    // nothing. memmove allows overlapping ranges within one buffer.
    if (source != nullptr && destination != nullptr && sourceOffset + size <= source->length() &&
        destinationOffset + size <= destination->length())
        memmove(static_cast<uint8_t*>(destination->contents()) + destinationOffset,
                static_cast<uint8_t*>(source->contents()) + sourceOffset, size);
}

// Copies one whole level of one slice, at once, with both origins at zero.
void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                            MTLTexture* destination, uint32_t destinationSlice,
                                            uint32_t destinationLevel)
{
    Record("copyFromTexture",
           {double(sourceSlice), double(sourceLevel), double(destinationSlice), double(destinationLevel)},
           {source, destination});
    if (source == nullptr || destination == nullptr)
        return;
    const MTLTextureDescriptorFields& d = source->descriptor();
    const bool is3D = d.textureType == MTLTextureType::Type3D;
    // Each level halves the size, never below 1: a 256 x 64 texture at level 7 gives 2 x 1, as 64
    // >> 7 is 0. Depth shrinks only for 3D textures; others copy a depth of 1.
    const MTLSize size{std::max(1u, d.width >> sourceLevel), std::max(1u, d.height >> sourceLevel),
                       is3D ? std::max(1u, d.depth >> sourceLevel) : 1u};
    source->CopyRegionTo(*destination, sourceSlice, sourceLevel, {}, size, destinationSlice, destinationLevel, {});
}

// Recorded under the same name as the whole-level form; its thirteen numbers against four tell
// them apart. The first four mean the same in both.
void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                            const MTLOrigin& sourceOrigin, const MTLSize& sourceSize,
                                            MTLTexture* destination, uint32_t destinationSlice,
                                            uint32_t destinationLevel, const MTLOrigin& destinationOrigin)
{
    Record("copyFromTexture",
           {double(sourceSlice), double(sourceLevel), double(destinationSlice), double(destinationLevel),
            double(sourceOrigin.x), double(sourceOrigin.y), double(sourceOrigin.z), double(sourceSize.width),
            double(sourceSize.height), double(sourceSize.depth), double(destinationOrigin.x),
            double(destinationOrigin.y), double(destinationOrigin.z)},
           {source, destination});
    if (source != nullptr && destination != nullptr)
        source->CopyRegionTo(*destination, sourceSlice, sourceLevel, sourceOrigin, sourceSize, destinationSlice,
                             destinationLevel, destinationOrigin);
}

// Reads a texture region back into a buffer at once, so the bytes can be read without waiting for
// completion.
void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                            const MTLOrigin& sourceOrigin, const MTLSize& sourceSize,
                                            MTLBuffer* destination, size_t destinationOffset,
                                            size_t destinationBytesPerRow, size_t destinationBytesPerImage)
{
    Record("copyFromTextureToBuffer",
           {double(sourceSlice), double(sourceLevel), double(sourceOrigin.x), double(sourceOrigin.y),
            double(sourceOrigin.z), double(sourceSize.width), double(sourceSize.height), double(sourceSize.depth),
            double(destinationOffset), double(destinationBytesPerRow), double(destinationBytesPerImage)},
           {source, destination});
    // A zero depth must leave here, before depth - 1 enters the size calculation.
    if (source == nullptr || destination == nullptr || sourceSize.depth == 0)
        return;
    // A per-image stride of 0 means tightly stacked images: the row stride times the row count.
    const size_t image = destinationBytesPerImage != 0 ? destinationBytesPerImage
                                                       : destinationBytesPerRow * sourceSize.height;
    // Counts up to the last byte really written: the final row needs only its pixels, not a full
    // stride. With offset 0, a stride of 256, 4 rows of 16 pixel bytes, 2 images and a per-image
    // stride of 0, image is 1024 and needed is 1024 + 768 + 16 = 1808, not 2048.
    const size_t needed = destinationOffset + image * (sourceSize.depth - 1) +
                          destinationBytesPerRow * (sourceSize.height - 1) +
                          MTLPixelFormatRowBytes(source->pixelFormat(), sourceSize.width);
    // A buffer that is too small gets nothing at all, rather than the part that fits.
    if (needed > destination->length())
        return;
    source->CopyRegionToBytes(static_cast<uint8_t*>(destination->contents()) + destinationOffset,
                              destinationBytesPerRow, destinationBytesPerImage, {sourceOrigin, sourceSize},
                              sourceLevel, sourceSlice);
}

// Recorded only; the texture's levels are not written here.
void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    Record("generateMipmapsForTexture", {}, {texture});
}

void MTLBlitCommandEncoder::optimizeContentsForGPUAccess(MTLTexture* texture)
{
    Record("optimizeContentsForGPUAccess", {}, {texture});
}

// Fills at once, with the same rule as the buffer copy: an out-of-range request is recorded but
// writes nothing.
void MTLBlitCommandEncoder::fillBuffer(MTLBuffer* buffer, size_t offset, size_t length, uint8_t value)
{
    Record("fillBuffer", {double(offset), double(length), double(value)}, {buffer});
    if (buffer != nullptr && offset + length <= buffer->length())
        memset(static_cast<uint8_t*>(buffer->contents()) + offset, value, length);
}

// --- command buffers ---
MTLCommandBuffer::~MTLCommandBuffer()
{
    // The buffer owns its encoders; callers get borrowed pointers that must not outlive it.
    for (MTLCommandEncoder* encoder : m_Encoders)
        encoder->release();
    // An object used by several calls is in the list once per use, so each retain is matched by
    // one release.
    for (MTLObject* object : m_Retained)
        object->release();
}

MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass)
{
    // The index is the list's size before the push, so the first encoder of a buffer is 0,
    // whatever its kind.
    auto* encoder = new MTLRenderCommandEncoder(*this, static_cast<int32_t>(m_Encoders.size()), pass);
    m_Encoders.push_back(encoder);
    // Keeps the pass's textures alive as long as the command buffer, since they reach it through
    // the descriptor and not through a recorded call's object list.
    auto keep = [this](const MTLPassAttachment& attachment)
    {
        for (MTLTexture* texture : {attachment.texture, attachment.resolveTexture})
            if (texture != nullptr)
                m_Retained.push_back(texture->retain());
    };
    for (const MTLPassAttachment& attachment : pass.colorAttachments)
        keep(attachment);
    keep(pass.depthAttachment);
    keep(pass.stencilAttachment);
    // The pass's clears are all it writes: each cleared attachment (and its resolve texture) takes
    // its clear value in every texel.
    auto clear = [](const MTLPassAttachment& attachment)
    {
        if (attachment.loadAction != MTLLoadAction::Clear)
            return;
        for (MTLTexture* texture : {attachment.texture, attachment.resolveTexture})
        {
            uint8_t texel[16];
            size_t bytes = 0;
            // A format that MTLEncodeClearTexel turns down is skipped, leaving its texture as it
            // was. Otherwise texel and bytes describe one encoded pixel that FillLevel repeats.
            if (texture != nullptr && MTLEncodeClearTexel(texture->pixelFormat(), attachment.clearValue, texel, bytes))
                texture->FillLevel(attachment.level, attachment.slice, attachment.depthPlane, texel, bytes);
        }
    };
    // Runs when the encoder is created, so clears and blit copies take effect in the order they
    // are encoded, not at commit.
    for (const MTLPassAttachment& attachment : pass.colorAttachments)
        clear(attachment);
    clear(pass.depthAttachment);
    return encoder;
}

MTLComputeCommandEncoder* MTLCommandBuffer::computeCommandEncoder()
{
    auto* encoder = new MTLComputeCommandEncoder(*this, static_cast<int32_t>(m_Encoders.size()));
    m_Encoders.push_back(encoder);
    return encoder;
}

MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder()
{
    auto* encoder = new MTLBlitCommandEncoder(*this, static_cast<int32_t>(m_Encoders.size()));
    m_Encoders.push_back(encoder);
    return encoder;
}

// Belongs to no encoder, so the record's encoder field keeps its default. The drawable is marked
// presented while encoding, before commit or completion.
void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable)
{
    MTLRecordedCall call;
    call.name = "presentDrawable";
    call.objects.push_back(drawable);
    Append(std::move(call), {drawable});
    if (drawable != nullptr)
        drawable->presented = true;
}

// Retains every non-null object until the command buffer is destroyed, so pointers in the record
// stay valid as long as the buffer does. No lock is taken: a buffer must be encoded by one thread
// at a time.
void MTLCommandBuffer::Append(MTLRecordedCall call, const std::vector<MTLObject*>& objects)
{
    for (MTLObject* object : objects)
        if (object != nullptr)
            m_Retained.push_back(object->retain());
    m_Record.push_back(std::move(call));
}

// Handlers run on the completion thread in the order added. Add them before commit: Complete walks
// this list without a lock.
void MTLCommandBuffer::addCompletedHandler(MTLCommandBufferHandler handler)
{
    m_Handlers.push_back(std::move(handler));
}

// Reserves a place in the completion order ahead of commit. A repeated call, or one after commit,
// does nothing, so the buffer is queued once and retained once.
void MTLCommandBuffer::enqueue()
{
    {
        std::lock_guard<std::mutex> lock(m_StatusMutex);
        if (m_Status != MTLCommandBufferStatus::NotEnqueued)
            return;
        m_Status = MTLCommandBufferStatus::Enqueued;
    }
    // Must come before Push, as the completion thread drops this reference.
    retain(); // held until it completed
    MetalCommandsCpp::GetCompletionThread().Push(this);
}

// Works once; later calls return early. The order is status and commit index, then the observer,
// then the committed flag, so the observer sees a full record of a buffer that cannot have
// completed yet.
void MTLCommandBuffer::commit()
{
    bool enqueued = false;
    {
        std::lock_guard<std::mutex> lock(m_StatusMutex);
        if (m_Status != MTLCommandBufferStatus::NotEnqueued && m_Status != MTLCommandBufferStatus::Enqueued)
            return;
        // Remembered in a local, because the status is about to be overwritten and decides below
        // whether the buffer still needs a place in the queue.
        enqueued = m_Status == MTLCommandBufferStatus::Enqueued;
        m_Status = MTLCommandBufferStatus::Committed;
        m_CommitIndex = m_Queue.NextCommitIndex();
    }
    MetalCommandsCpp::NotifyCommit(*this);
    // From here an enqueued buffer may be completed and released by the completion thread at any
    // moment, so that path touches no member afterwards.
    m_Committed.store(true, std::memory_order_release);
    if (enqueued)
    {
        // Already queued and retained by enqueue; pushing again would complete it twice.
        MetalCommandsCpp::GetCompletionThread().Notify();
        return;
    }
    retain(); // held until it completed
    MetalCommandsCpp::GetCompletionThread().Push(this);
}

// Called by the completion thread without the queue lock.
void MTLCommandBuffer::Complete()
{
    // Times are set before the handlers run, so a handler can read them.
    m_GPUStartTime = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    m_GPUEndTime = m_GPUStartTime + MetalCommandsCpp::gGPUDuration.load(std::memory_order_relaxed);
    for (MTLCommandBufferHandler& handler : m_Handlers)
        handler(*this);
    // Frees what the handlers captured now instead of at destruction; a handler that captured a
    // reference to this buffer would otherwise keep it alive.
    m_Handlers.clear();
    {
        std::lock_guard<std::mutex> lock(m_StatusMutex);
        // Set after the handlers, so a return from waitUntilCompleted means they have all
        // finished. Inside a handler, status() still says Committed.
        m_Status = MTLCommandBufferStatus::Completed;
    }
    m_Completed.notify_all();
}

// Returns at once for a buffer neither enqueued nor committed. For an enqueued one it blocks until
// it is committed and all earlier ones have completed. Waiting on a buffer inside its own handler
// never ends, as the status changes only after the handlers.
void MTLCommandBuffer::waitUntilCompleted()
{
    std::unique_lock<std::mutex> lock(m_StatusMutex);
    if (m_Status == MTLCommandBufferStatus::NotEnqueued)
        return;
    m_Completed.wait(lock, [this] { return m_Status == MTLCommandBufferStatus::Completed; });
}

MTLCommandBufferStatus MTLCommandBuffer::status() const
{
    std::lock_guard<std::mutex> lock(m_StatusMutex);
    return m_Status;
}

// Applies to buffers completed from now on, including those already committed but still waiting;
// times already stamped stay.
void MTLSetCommandBufferGPUDuration(double seconds)
{
    MetalCommandsCpp::gGPUDuration.store(seconds, std::memory_order_relaxed);
}
