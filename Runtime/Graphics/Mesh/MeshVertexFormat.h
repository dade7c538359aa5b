#pragma once
// A mesh's vertex layout as the device sees it: the channel table with a cache of device vertex
// declarations for the channel sets shaders ask for, one per missing-channel class, where channels
// the layout lacks read a lower texture-coordinate set or the device's default stream. The
// process-wide MeshVertexFormatManager shares one format per distinct channel table; formats live
// until the manager goes.
//
// Threads: main thread (formats are filled on first request; the device's declaration cache is
// the one safe for other threads).
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstdint>
#include <map>

class GfxBuffer;
class GfxDevice;

// The default stream's 20-byte vertices: where each channel reads its default value.
constexpr uint32_t kDefaultStreamStride = 20;

// A requested channel is missing and no present texture-coordinate set can stand in for it.
bool NeedsDefaultStream(uint32_t requestedMask, uint32_t availableMask);
// Appends the device's default vertex buffer (20-byte vertices, kind 0) for that many vertices to the
// buffers bound for a draw when the request needs it; false when there is no room or no buffer.
bool AddDefaultStream(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int32_t& streamCount,
                      int32_t maxStreams, uint32_t vertexCount, uint32_t requestedMask, uint32_t availableMask);
// The missing normal, tangent and colour bits, and the UV0 bit when a set is missing and UV0 is absent.
uint32_t GetMissingDefaultChannels(uint32_t requestedMask, uint32_t availableMask);
// 0..15: which channels are missing, in classes that share one declaration.
uint32_t GetMissingChannelClass(uint32_t requestedMask, uint32_t availableMask);

class MeshVertexFormat
{
public:
    explicit MeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount]);

    // The declaration for the requested channels, cached per missing-channel class (for one device:
    // another device's request starts the cache over). With a second format (additional streams
    // after this format's), built each time.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requestedMask,
                                            const MeshVertexFormat* second = nullptr);
    // The channel table a request is bound with: present channels, missing texture-coordinate sets
    // reading the nearest lower present set, every other missing channel in the default stream
    // (stream number = this format's stream count plus the second format's).
    VertexChannelsInfo BuildChannels(uint32_t requestedMask, const MeshVertexFormat* second = nullptr) const;

    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    int32_t GetStreamCount() const { return m_StreamCount; }
    const ChannelInfo* GetChannels() const { return m_Channels; }

private:
    ChannelInfo m_Channels[kVertexChannelCount];
    VertexDeclaration* m_Declarations[16] = {};
    // The classes asked of the device: its answer, a null one too (a device without declarations, as the
    // null device), stands for its serial, as the device's own cache keeps it.
    uint32_t m_DeclarationsKnown = 0;
    uint32_t m_DeviceSerial = 0; // the device the declarations are of
    uint32_t m_AvailableChannels = 0;
    int32_t m_StreamCount = 0;
};

class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager() = default;
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    // The format for the table, made on first use.
    MeshVertexFormat* GetMeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount]);
    size_t GetFormatCount() const { return m_Formats.size(); }

private:
    struct KeyLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const;
    };
    std::map<VertexChannelsInfo, MeshVertexFormat*, KeyLess> m_Formats;
};

// The process's manager, made on first use and kept for the process (any thread may be the first to
// ask only once start-up has made it on the main thread).
MeshVertexFormatManager& GetMeshVertexFormatManager();
