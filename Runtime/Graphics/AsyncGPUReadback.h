#pragma once
// One asynchronous GPU readback request: the destination storage (inline up to 64 bytes, else a
// 16-byte-aligned block), the device's readback record whose status word is the request's status,
// and the checks every request passes before it reaches the device. A buffer is initialised with a
// capacity and then serves one request after another; releasing it (or initialising it again) first
// waits for a pending copy, so the device never writes into freed storage. Script requests embed one
// each in their pool's nodes. Main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

#include <cstdint>

class Texture;

// The compute buffer a buffer request reads: the device's buffer and its size in bytes.
struct AsyncGPUReadbackBufferSource
{
    ComputeBufferID* buffer = nullptr;
    uint32_t size = 0;
};

// Which memory label the destination storage comes from.
enum class AsyncGPUReadbackStorage : int32_t
{
    Scripts = 0,
    GlobalIllumination = 1,
};

class AsyncGPUReadbackBuffer
{
public:
    static constexpr uint32_t kInlineBytes = 64;
    static constexpr int32_t kStatusIdle = GfxAsyncReadbackData::kStatusIdle; // none made, or refused
    static constexpr int32_t kStatusPending = GfxAsyncReadbackData::kStatusPending;
    static constexpr int32_t kStatusDone = GfxAsyncReadbackData::kStatusDone;

    AsyncGPUReadbackBuffer() = default;
    AsyncGPUReadbackBuffer(const AsyncGPUReadbackBuffer&) = delete;
    AsyncGPUReadbackBuffer& operator=(const AsyncGPUReadbackBuffer&) = delete;
    ~AsyncGPUReadbackBuffer() { Release(); }

    // Releases what was there, takes the storage and a device readback record (none without a device).
    void Initialize(uint32_t capacity, AsyncGPUReadbackStorage storage);
    // Waits for a pending copy, deletes the device record and frees the storage.
    void Release();

    // Each validates, sends the request and answers the status right after sending; kStatusIdle
    // (logged) when anything is refused, and then nothing reaches the device.
    int32_t RequestBuffer(const AsyncGPUReadbackBufferSource* buffer, uint32_t size, uint32_t offset);
    int32_t RequestTexture(const Texture* texture, int32_t mip, int32_t x, int32_t width, int32_t y, int32_t height,
                           int32_t z, int32_t depth, int32_t graphicsFormat);
    // The whole mip level, in the given format or in the texture's own.
    int32_t RequestTextureMip(const Texture* texture, int32_t mip, int32_t graphicsFormat);
    int32_t RequestTextureMip(const Texture* texture, int32_t mip);

    // A pending request asks the device (blocking with wait); the status then.
    int32_t Update(bool wait);
    int32_t GetStatus() const;

    const void* GetData() const { return m_Destination; }
    uint32_t GetCapacity() const { return m_Capacity; }
    // Bytes of one slice or layer of the last texture request; the whole size of a buffer request.
    uint32_t GetLayerSize() const { return m_LayerSize; }
    const AsyncReadbackRequest& GetRequest() const { return m_Request; }
    bool UsesInlineStorage() const { return m_Destination == m_Inline; }

private:
    int32_t Send();

    AsyncReadbackData* m_Data = nullptr;
    AsyncReadbackRequest m_Request;
    uint32_t m_LayerSize = 0;
    uint32_t m_Capacity = 0;
    void* m_Destination = nullptr;
    MemLabelId m_Label = kMemDefault;
    alignas(16) uint8_t m_Inline[kInlineBytes] = {};
};

// The byte count of a request, or 0 after logging why it is refused.
uint32_t ValidateBufferReadback(const AsyncGPUReadbackBufferSource* buffer, uint32_t size, uint32_t offset);
uint32_t ValidateTextureReadback(const Texture* texture, int32_t mip, int32_t x, int32_t width, int32_t y,
                                 int32_t height, int32_t z, int32_t depth, int32_t graphicsFormat);
// Whether readback can read from or into the graphics format (its texture format is uncompressed
// and decodable).
bool IsFormatSupportedForReadback(int32_t graphicsFormat);
// The last check before sending, without a message: destination and source set, the format fits the
// kind, and the region lies inside the source at its mip (the depth shrinking only when asked).
bool ValidateReadbackRequest(const AsyncReadbackRequest& request, const void* destination, int32_t width,
                             int32_t height, int32_t depth, int32_t mipCount, bool depthShrinksWithMips);
