#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <algorithm>
#include <cstring>

namespace AsyncGPUReadbackManagedCpp
{
AsyncGPUReadbackManager* s_ReadbackManager = nullptr;

// The script side's view of a request handle.
struct ScriptRequestHandle
{
    intptr_t node;
    int32_t version;
};

void InvokeScriptCallback(ScriptingObjectPtr target, AsyncGPUReadbackHandle handle)
{
    ScriptRequestHandle request{reinterpret_cast<intptr_t>(handle.node), handle.version};
    ScriptingInvocation invocation(target, "Invoke");
    invocation.AddStruct(&request);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void UpdateStep()
{
    if (s_ReadbackManager != nullptr)
        s_ReadbackManager->Update();
}

void CompleteAllAtDomainUnload()
{
    if (s_ReadbackManager != nullptr)
        s_ReadbackManager->CompleteAll();
}

int32_t MipSide(int32_t side, int32_t mipIndex)
{
    return std::max(1, side >> mipIndex);
}

// Slices of the mip: a 3D texture's depth shrinks with its mips; an array's layers and a cube's faces
// do not. Only render textures have more than one.
int32_t MipDepth(const Texture& texture, int32_t mipIndex)
{
    if (!texture.Is<RenderTexture>())
        return 1;
    const int32_t elements = static_cast<const RenderTexture&>(texture).GetElementCount();
    return texture.GetDimension() == kTexDim3D ? MipSide(elements, mipIndex) : std::max(1, elements);
}
} // namespace AsyncGPUReadbackManagedCpp



uint32_t AsyncGPUReadbackRequest::ValidateBufferSource(const AsyncGPUReadbackBufferSource* source, uint32_t size,
                                                       uint32_t offset)
{
    QUARN_FAIL_RETURN_IF(source == nullptr, 0, "AsyncGPUReadback - ComputeBuffer is NULL");
    QUARN_FAIL_RETURN_IF(source->buffer == nullptr, 0, "AsyncGPUReadback - ComputeBufferID is invalid");
    // In 64 bits so that offset + size cannot wrap past the check.
    const uint64_t end = static_cast<uint64_t>(offset) + size;
    QUARN_FAIL_RETURN_IF(end > source->size, 0,
                         Format("AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u",
                                offset, size, source->size)
                             .c_str());
    return size;
}

uint32_t AsyncGPUReadbackRequest::ValidateTextureSource(const Texture* texture, int32_t mipIndex, int32_t x,
                                                        int32_t width, int32_t y, int32_t height, int32_t z,
                                                        int32_t depth, int32_t graphicsFormat)
{
    QUARN_FAIL_RETURN_IF(texture == nullptr, 0, "AsyncGPUReadback - Texture is NULL");
    QUARN_FAIL_RETURN_IF(!texture->GetTextureID().IsValid(), 0, "AsyncGPUReadback - TextureID is invalid");
    QUARN_FAIL_RETURN_IF(mipIndex < 0 || mipIndex >= texture->GetMipmapCount(), 0,
                         Format("AsyncGPUReadback - Invalid mipIndex: %u", static_cast<uint32_t>(mipIndex)).c_str());
    // 2D, 3D, cube, array and cube-array sources; z and depth pick the slices (layers, faces).
    const TextureDimension dimension = texture->GetDimension();
    QUARN_FAIL_RETURN_IF(dimension < kTexDim2D || dimension > kTexDimCubeArray, 0,
                         Format("AsyncGPUReadback - Invalid texture dimension: %d", static_cast<int32_t>(dimension)).c_str());
    QUARN_FAIL_RETURN_IF(graphicsFormat <= 0 || !IsValidGraphicsFormat(graphicsFormat) ||
                             IsCompressedFormat(graphicsFormat) || IsDepthFormat(graphicsFormat),
                         0, Format("AsyncGPUReadback - Unsupported destination format: %d", graphicsFormat).c_str());
    const int32_t mipWidth = AsyncGPUReadbackManagedCpp::MipSide(texture->GetDataWidth(), mipIndex);
    const int32_t mipHeight = AsyncGPUReadbackManagedCpp::MipSide(texture->GetDataHeight(), mipIndex);
    const int32_t mipDepth = AsyncGPUReadbackManagedCpp::MipDepth(*texture, mipIndex);
    // In 64 bits so that x + width cannot wrap past the check.
    const bool inside = x >= 0 && y >= 0 && z >= 0 && width > 0 && height > 0 && depth > 0 &&
                        static_cast<int64_t>(x) + width <= mipWidth && static_cast<int64_t>(y) + height <= mipHeight &&
                        static_cast<int64_t>(z) + depth <= mipDepth;
    QUARN_FAIL_RETURN_IF(!inside, 0,
                         Format("AsyncGPUReadback - Out of bounds arguments - region x:%d y:%d z:%d width:%d height:%d "
                                "depth:%d mip size:%dx%dx%d",
                                x, y, z, width, height, depth, mipWidth, mipHeight, mipDepth)
                             .c_str());
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(depth) *
                           GetGraphicsFormatDesc(graphicsFormat).blockBytes;
    QUARN_FAIL_RETURN_IF(bytes > UINT32_MAX, 0,
                         Format("AsyncGPUReadback - Not enough space in the destination buffer: %u/%llu", UINT32_MAX,
                                static_cast<unsigned long long>(bytes))
                             .c_str());
    return static_cast<uint32_t>(bytes);
}

bool AsyncGPUReadbackRequest::Init(uint32_t size)
{
    Release();
    m_Size = size;
    if (size > kInlineBytes)
        m_Allocated = QUARN_MALLOC(kMemDefault, size);
    GfxDevice* device = GetUncheckedGfxDevice();
    m_Data = device != nullptr ? device->CreateAsyncReadbackData() : nullptr;
    if (m_Data == nullptr)
        return false;
    m_Data->m_Destination = MutableData();
    m_Data->m_DestinationSize = size;
    return true;
}

bool AsyncGPUReadbackRequest::Start(const AsyncReadbackRequest& source)
{
    m_Source = source;
    QUARN_FAIL_RETURN_IF(m_Data == nullptr, false, "AsyncGPUReadback - Buffer has been disposed");
    m_Data->m_Status = GfxAsyncReadbackData::kStatusPending;
    GetGfxDevice().RequestAsyncReadback(m_Data, m_Source);
    m_Started = true;
    return m_Data->m_Status != GfxAsyncReadbackData::kStatusIdle;
}

bool AsyncGPUReadbackRequest::StartBuffer(const AsyncGPUReadbackBufferSource* source, uint32_t size, uint32_t offset)
{
    if (ValidateBufferSource(source, size, offset) == 0)
        return false;
    AsyncReadbackRequest request;
    request.kind = AsyncReadbackSourceKind::Buffer;
    request.buffer = source->buffer;
    request.offset = offset;
    request.size = size;
    return Start(request);
}

bool AsyncGPUReadbackRequest::StartTexture(const Texture* texture, int32_t mipIndex, int32_t x, int32_t width,
                                           int32_t y, int32_t height, int32_t z, int32_t depth, int32_t graphicsFormat)
{
    const uint32_t size = ValidateTextureSource(texture, mipIndex, x, width, y, height, z, depth, graphicsFormat);
    if (size == 0)
        return false;
    AsyncReadbackRequest request;
    request.kind = AsyncReadbackSourceKind::Texture;
    request.texture = texture->GetTextureID();
    request.mipIndex = mipIndex;
    request.graphicsFormat = graphicsFormat;
    request.size = size;
    request.x = x;
    request.y = y;
    request.z = z;
    request.width = width;
    request.height = height;
    request.depth = depth;
    return Start(request);
}

AsyncGPUReadbackState AsyncGPUReadbackRequest::Update(bool wait)
{
    if (m_Data == nullptr || !m_Started)
        return AsyncGPUReadbackState::Failed;
    if (m_Data->m_Status == GfxAsyncReadbackData::kStatusPending)
        GetGfxDevice().UpdateAsyncReadback(m_Data, wait);
    switch (m_Data->m_Status)
    {
        case GfxAsyncReadbackData::kStatusDone:
            return AsyncGPUReadbackState::Done;
        case GfxAsyncReadbackData::kStatusPending:
            return AsyncGPUReadbackState::InProgress;
        default:
            return AsyncGPUReadbackState::Failed;
    }
}

void AsyncGPUReadbackRequest::Release()
{
    // Without a device (after shutdown) its records are gone with it.
    if (GfxDevice* device = GetUncheckedGfxDevice(); m_Data != nullptr && device != nullptr)
    {
        if (m_Data->m_Status == GfxAsyncReadbackData::kStatusPending)
            device->UpdateAsyncReadback(m_Data, true);
        device->DeleteAsyncReadbackData(m_Data);
    }
    m_Data = nullptr;
    if (m_Allocated != nullptr)
        QUARN_FREE(kMemDefault, m_Allocated);
    m_Allocated = nullptr;
    m_Size = 0;
    m_Started = false;
    m_Source = AsyncReadbackRequest();
}

AsyncGPUReadbackManager::AsyncGPUReadbackManager() : m_Invoker(&AsyncGPUReadbackManagedCpp::InvokeScriptCallback)
{
    for (AsyncGPUReadbackNode& sentinel : m_Lists)
        sentinel.previous = sentinel.next = &sentinel;
}

AsyncGPUReadbackManager::~AsyncGPUReadbackManager()
{
    CompleteAll();
    AsyncGPUReadbackNode& free = Sentinel(List::Free);
    while (free.next != &free)
    {
        AsyncGPUReadbackNode* node = NodeOf(free.next);
        Unlink(node);
        QUARN_DELETE(node, kMemDefault);
    }
}

AsyncGPUReadbackNode* AsyncGPUReadbackManager::NodeOf(AsyncGPUReadbackNodeFields* fields)
{
    return static_cast<AsyncGPUReadbackNode*>(fields);
}

void AsyncGPUReadbackManager::Unlink(AsyncGPUReadbackNodeFields* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->previous = node->next = nullptr;
}

void AsyncGPUReadbackManager::LinkAtTail(AsyncGPUReadbackNode& sentinel, AsyncGPUReadbackNodeFields* node)
{
    node->previous = sentinel.previous;
    node->next = &sentinel;
    sentinel.previous->next = node;
    sentinel.previous = node;
}

AsyncGPUReadbackNode* AsyncGPUReadbackManager::TakeNode()
{
    AsyncGPUReadbackNode& free = Sentinel(List::Free);
    if (free.next == &free)
        return QUARN_NEW(AsyncGPUReadbackNode, kMemDefault);
    AsyncGPUReadbackNode* node = NodeOf(free.next);
    Unlink(node);
    return node;
}

void AsyncGPUReadbackManager::Recycle(AsyncGPUReadbackNode* node)
{
    node->request.Release();
    ++node->version;
    node->callback.Release();
    Unlink(node);
    LinkAtTail(Sentinel(List::Free), node);
}

AsyncGPUReadbackHandle AsyncGPUReadbackManager::RequestBuffer(const AsyncGPUReadbackBufferSource* buffer, uint32_t size,
                                                              uint32_t offset)
{
    if (AsyncGPUReadbackRequest::ValidateBufferSource(buffer, size, offset) == 0)
        return {};
    AsyncGPUReadbackNode* node = TakeNode();
    // A refused start leaves the node active: the next update reports it as failed.
    if (!node->request.Init(size))
        ErrorString("AsyncGPUReadback - Buffer has been disposed");
    else
        node->request.StartBuffer(buffer, size, offset);
    LinkAtTail(Sentinel(List::Active), node);
    return {node, node->version};
}

AsyncGPUReadbackHandle AsyncGPUReadbackManager::RequestTexture(const Texture* texture, int32_t mipIndex, int32_t x,
                                                               int32_t width, int32_t y, int32_t height, int32_t z,
                                                               int32_t depth, int32_t graphicsFormat)
{
    const uint32_t size = AsyncGPUReadbackRequest::ValidateTextureSource(texture, mipIndex, x, width, y, height, z,
                                                                         depth, graphicsFormat);
    if (size == 0)
        return {};
    AsyncGPUReadbackNode* node = TakeNode();
    if (!node->request.Init(size))
        ErrorString("AsyncGPUReadback - Buffer has been disposed");
    else
        node->request.StartTexture(texture, mipIndex, x, width, y, height, z, depth, graphicsFormat);
    LinkAtTail(Sentinel(List::Active), node);
    return {node, node->version};
}

bool AsyncGPUReadbackManager::SetCallback(AsyncGPUReadbackHandle handle, ScriptingGCHandle callback)
{
    if (!IsValid(handle))
    {
        callback.Release();
        return false;
    }
    handle.node->callback.Release();
    handle.node->callback = callback;
    return true;
}

void AsyncGPUReadbackManager::Update()
{
    AsyncGPUReadbackNode& done = Sentinel(List::Done);
    while (done.next != &done)
        Recycle(NodeOf(done.next));

    // Newest first, each finished node pushed at the done list's head: the done list ends up
    // oldest first, whatever order the requests finished in.
    AsyncGPUReadbackNode& active = Sentinel(List::Active);
    for (AsyncGPUReadbackNodeFields* fields = active.previous; fields != &active;)
    {
        AsyncGPUReadbackNodeFields* older = fields->previous;
        AsyncGPUReadbackNode* node = NodeOf(fields);
        if (node->request.Update(false) != AsyncGPUReadbackState::InProgress)
        {
            Unlink(node);
            node->previous = &done;
            node->next = done.next;
            done.next->previous = node;
            done.next = node;
        }
        fields = older;
    }

    for (AsyncGPUReadbackNodeFields* fields = done.next; fields != &done; fields = fields->next)
    {
        AsyncGPUReadbackNode* node = NodeOf(fields);
        if (ScriptingObjectPtr target = node->callback.Resolve(); target != nullptr && m_Invoker != nullptr)
            m_Invoker(target, {node, node->version});
        node->callback.Release();
    }
}

void AsyncGPUReadbackManager::CompleteAll()
{
    for (List list : {List::Done, List::Active})
    {
        AsyncGPUReadbackNode& sentinel = Sentinel(list);
        while (sentinel.next != &sentinel)
            Recycle(NodeOf(sentinel.next));
    }
}

bool AsyncGPUReadbackManager::IsValid(AsyncGPUReadbackHandle handle)
{
    return handle.node != nullptr && handle.node->version == handle.version;
}

AsyncGPUReadbackState AsyncGPUReadbackManager::GetState(AsyncGPUReadbackHandle handle)
{
    if (!IsValid(handle))
        return AsyncGPUReadbackState::Failed;
    return handle.node->request.Update(false);
}

const void* AsyncGPUReadbackManager::GetData(AsyncGPUReadbackHandle handle)
{
    return GetState(handle) == AsyncGPUReadbackState::Done ? handle.node->request.GetData() : nullptr;
}

int32_t AsyncGPUReadbackManager::GetCount(List list) const
{
    const AsyncGPUReadbackNode& sentinel = Sentinel(list);
    int32_t count = 0;
    for (const AsyncGPUReadbackNodeFields* node = sentinel.next; node != &sentinel; node = node->next)
        ++count;
    return count;
}

AsyncGPUReadbackManager* GetAsyncGPUReadbackManager()
{
    return AsyncGPUReadbackManagedCpp::s_ReadbackManager;
}

void InitializeAsyncGPUReadbackManaged()
{
    if (AsyncGPUReadbackManagedCpp::s_ReadbackManager != nullptr)
        return;
    AsyncGPUReadbackManagedCpp::s_ReadbackManager = QUARN_NEW(AsyncGPUReadbackManager, kMemDefault);
    GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateAsyncReadbackManager] = &AsyncGPUReadbackManagedCpp::UpdateStep;
    CallbackArray<>& unload = GetGlobalCallbacks().beforeDomainUnload;
    if (!unload.IsRegistered(&AsyncGPUReadbackManagedCpp::CompleteAllAtDomainUnload))
        unload.Register(&AsyncGPUReadbackManagedCpp::CompleteAllAtDomainUnload);
}

void CleanupAsyncGPUReadbackManaged()
{
    if (AsyncGPUReadbackManagedCpp::s_ReadbackManager == nullptr)
        return;
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&AsyncGPUReadbackManagedCpp::CompleteAllAtDomainUnload);
    PlayerLoopCallback& step = GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateAsyncReadbackManager];
    if (step == &AsyncGPUReadbackManagedCpp::UpdateStep)
        step = nullptr;
    QUARN_DELETE(AsyncGPUReadbackManagedCpp::s_ReadbackManager, kMemDefault);
    AsyncGPUReadbackManagedCpp::s_ReadbackManager = nullptr;
}
