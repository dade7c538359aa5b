#pragma once
// A mesh's vertex bytes read straight from its resource file into device buffers through the upload
// manager. The mesh makes the buffers and stages what the callbacks need in a record; a job after the
// read converts the bytes into the device's layout and copies them out for a CPU copy. That job or
// the reading thread queues the fills of storage the device set aside; the upload callback waits for
// them (to the next update) and hands the storage to the buffers, else fills them; the mesh takes both.
// Threads: Acquire, Release, Start and Wait on the main thread; the callbacks and the job touch only
// the record; the pool is a lock-free stack; status is written before the command finishes.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
struct BufferAsyncResource;

enum class MeshAsyncUploadStatus : int32_t
{
    Pending = 0,
    Done = 1,
    Failed = 2,
};

struct MeshAsyncUploadRecord
{
    AtomicNode poolNode; // first member: the pool links records by it
    core::string path{kMemGfxDevice};
    uint32_t fileOffset = 0;
    uint32_t readSize = 0;
    VertexLayout source; // as stored in the file
    VertexLayout gpu;    // as the buffers hold it
    bool layoutsDiffer = false;
    bool keepVertexBytes = false; // readable, kept or skinned vertices: the mesh takes a CPU copy
    uint32_t vertexCount = 0;
    dynamic_array<uint8_t> indices{kMemGfxDevice}; // the index bytes as the device takes them
    core::string name{kMemGfxDevice};
    GfxBuffer* vertexBuffers[kVertexStreamCount] = {};
    GfxBuffer* indexBuffer = nullptr;
    GfxDevice* loadingDevice = nullptr;                           // set aside the storage below; null when it has none
    BufferAsyncResource* loadedVertices[kVertexStreamCount] = {}; // loadingDevice's, until committed
    BufferAsyncResource* loadedIndices = nullptr;
    dynamic_array<uint8_t> vertexBytes{kMemVertexData}; // the copy in the GPU layout, when kept
    uint8_t* readBuffer = nullptr;                      // the ring's bytes, set by the read callback
    uint8_t* uploadBuffer = nullptr;                    // readBuffer, or the converted bytes after it
    std::atomic<MeshAsyncUploadStatus> status{MeshAsyncUploadStatus::Pending};
    AsyncUploadRequestHandle handle;
};

namespace MeshAsyncUpload
{
// A cleared record from the pool (a new one when the pool is empty).
MeshAsyncUploadRecord* Acquire();
// Storage from the device for each buffer, filled after the read and committed by the upload; a
// device without it leaves the record as it was. The device's thread, before Start.
void ReserveStorage(GfxDevice& device, MeshAsyncUploadRecord& record);
// The device's thread: frees the storage no upload committed (a read that failed).
void DropStorage(MeshAsyncUploadRecord& record);
// Back to the pool; only once its handle is done (or it was never started).
void Release(MeshAsyncUploadRecord* record);
// Queues the read and upload, with room for the converted bytes when the layouts differ; false
// (nothing queued) without a manager.
bool Start(MeshAsyncUploadRecord& record);
// Done or Failed, driving the device's update until the handle is done; Pending only without a
// device (or its upload hooks), when the record must be kept.
MeshAsyncUploadStatus Wait(MeshAsyncUploadRecord& record);
// The pooled records, for tests.
int32_t GetPooledCount();
} // namespace MeshAsyncUpload
