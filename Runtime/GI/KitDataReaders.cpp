/*
 * Turns serialized lighting-kit objects into heap objects and frees them again. One template reads
 * the magic, the version, the fixed header and the blocks in file order; the public readers built
 * on it differ in type, version, section table, name and whether the stream state is checked at
 * the end. Trouble inside a block is not reported where it occurs: it stays in the stream's state,
 * which is looked at once after the last block. Visibility data has no such framing and is read as
 * a bare length and its bytes.
 */
#include "Runtime/GI/KitDataReaders.h"

#include "Runtime/LogSink/Format.h"

#include <cstring>
#include <new>

namespace
{
using Enlighten::DataBlock;

// A length past the end of a stream of known length: the stream is run to its end and one more byte is
// asked for, which fails it, so a corrupt length never decides the size of an allocation.
bool FailIfPastEnd(Geo::IGeoStream& stream, int64_t length)
{
    const int64_t streamLength = stream.GetLength();
    // A negative stream length means the size is unknown, so no bound is applied here and the read
    // itself has to find the end. With 100 bytes in total and the position at 60, a length of 40
    // passes and 41 fails.
    if (streamLength < 0 || length <= streamLength - stream.GetPosition())
        return false;
    uint8_t byte = 0;
    stream.SetPosition(streamLength);
    stream.Read(&byte, 1, 1);
    return true;
}

void ReleaseBlocks(DataBlock* blocks, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Geo::GeoFree(blocks[i].m_Data);
        // Resetting the entry keeps the array free of dangling pointers while its owner still
        // exists.
        blocks[i] = DataBlock();
    }
}

// Reads one block's words and length; its data too when load is set, else skips past it.
void ReadBlock(Geo::IGeoStream& stream, DataBlock& block, bool load)
{
    uint16_t words[2] = {0, 0};
    int32_t length = 0;
    stream.Read(words, sizeof(uint16_t), 2);
    stream.Read(&length, sizeof(int32_t), 1);
    if (!stream.IsOk())
        return;
    if (!load)
    {
        // The prefix takes eight bytes, so a block starting at 20 with a length of 100 has its
        // data at 28 and the next block at 128. A length of zero or less moves nothing.
        if (length > 0)
            stream.SetPosition(stream.GetPosition() + length);
        return;
    }
    // Set only for a loaded block; a skipped one keeps its default words and length.
    block.m_WordA = words[0];
    block.m_WordB = words[1];
    block.m_Length = length;
    if (length <= 0 || FailIfPastEnd(stream, length))
        return;
    block.m_Data = Geo::GeoAlloc(static_cast<size_t>(length), kGIDataAlignment);
    if (block.m_Data != nullptr)
        stream.Read(block.m_Data, 1, static_cast<size_t>(length));
}

// The framing every kind shares; the header and the block array are the object's own members.
template <class T, size_t N>
T* ReadObject(Geo::IGeoStream& stream, uint32_t sections, uint32_t version, const uint32_t (&blockSections)[N],
              const char* name, bool checkGood)
{
    uint32_t magic = 0;
    uint32_t foundVersion = 0;
    stream.Read(&magic, sizeof(magic), 1);
    stream.Read(&foundVersion, sizeof(foundVersion), 1);
    if (magic != Enlighten::kDataObjectMagic)
    {
        Geo::GeoPrintf(Geo::kMessageError, Format("%s failed : invalid data format", name).c_str());
        return nullptr;
    }
    // Another version is refused without a message, unlike a wrong magic. Nothing is allocated
    // yet, so both can simply return.
    if (foundVersion != version)
        return nullptr;
    // At least 8-byte alignment, more if the type asks for it: an alignment of 4 becomes 8, one of
    // 16 stays 16.
    void* memory = Geo::GeoAlloc(sizeof(T), alignof(T) > 8 ? alignof(T) : 8);
    if (memory == nullptr)
        return nullptr;
    T* object = new (memory) T();
    // Chosen at compile time: a type with an m_Id member reads that, any other reads m_Header.
    // Either way the member's own size decides how many bytes are taken, so resizing it changes
    // the file format.
    if constexpr (requires { object->m_Id; })
    {
        std::memset(object->m_Id, 0xFF, sizeof(object->m_Id));
        stream.Read(object->m_Id, 1, sizeof(object->m_Id));
    }
    else
    {
        stream.Read(object->m_Header, 1, sizeof(object->m_Header));
    }
    // A table entry of 0 marks a block that is loaded whatever the mask says; otherwise one shared
    // bit is enough. An entry of 4 is loaded for a mask of 6 and skipped for a mask of 3. Skipped
    // blocks are still walked, since their length gives the place of the next one.
    for (size_t i = 0; i < N; ++i)
        ReadBlock(stream, object->m_Blocks[i], blockSections[i] == 0 || (blockSections[i] & sections) != 0);
    if (checkGood && !stream.IsOk())
    {
        Geo::GeoPrintf(Geo::kMessageError, Format("%s failed : corrupt data", name).c_str());
        // Earlier blocks may be loaded when a later one fails. They are freed before the
        // destructor runs, because the array that points to them is part of the object.
        ReleaseBlocks(object->m_Blocks, N);
        object->~T();
        Geo::GeoFree(object);
        return nullptr;
    }
    return object;
}

// Counterpart of the placement new in ReadObject: the destructor is called by hand and the memory
// goes back to the kit's allocator, so a plain delete must not be used on these objects.
template <class T> void ReleaseObject(T* object)
{
    if (object == nullptr)
        return;
    ReleaseBlocks(object->m_Blocks, sizeof(object->m_Blocks) / sizeof(object->m_Blocks[0]));
    object->~T();
    Geo::GeoFree(object);
}
} // namespace

Enlighten::InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadObject<Enlighten::InputWorkspace>(stream, sections, Enlighten::kInputWorkspaceVersion,
                                                 Enlighten::kInputWorkspaceBlockSections, "ReadInputWorkspace", true);
}

Enlighten::RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadObject<Enlighten::RadSystemCore>(stream, sections, Enlighten::kRadSystemCoreVersion,
                                                Enlighten::kRadSystemCoreBlockSections, "ReadRadSystemCore", true);
}

Enlighten::RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadObject<Enlighten::RadProbeSetCore>(stream, sections, Enlighten::kRadProbeSetCoreVersion,
                                                  Enlighten::kRadProbeSetCoreBlockSections, "ReadRadProbeSetCore",
                                                  true);
}

Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
{
    // The stream state is not checked at the end for this kind, so the caller learns from the
    // stream's IsOk whether every block was read in full.
    return ReadObject<Enlighten::ClusterAlbedoWorkspaceMaterialData>(
        stream, Enlighten::kAllSections, Enlighten::kClusterAlbedoWorkspaceMaterialDataVersion,
        Enlighten::kClusterAlbedoBlockSections, "ReadClusterAlbedoWorkspaceMaterialData", false);
}

void* ReadVisibilityData(Geo::IGeoStream& stream)
{
    int32_t length = 0;
    // The order of the tests matters: the length is judged only once it was read, and a negative
    // one is refused before the cast to size_t, where -1 would become a huge size.
    if (stream.Read(&length, sizeof(length), 1) != 1 || length < 0 || FailIfPastEnd(stream, length))
        return nullptr;
    void* data = Geo::GeoAlloc(static_cast<size_t>(length), kGIDataAlignment);
    if (data == nullptr)
        return nullptr;
    stream.Read(data, 1, static_cast<size_t>(length));
    if (!stream.IsOk())
    {
        Geo::GeoFree(data);
        return nullptr;
    }
    return data;
}

void ReleaseInputWorkspace(Enlighten::InputWorkspace* workspace)
{
    ReleaseObject(workspace);
}

void ReleaseRadSystemCore(Enlighten::RadSystemCore* core)
{
    ReleaseObject(core);
}

void ReleaseRadProbeSetCore(Enlighten::RadProbeSetCore* core)
{
    ReleaseObject(core);
}

void ReleaseClusterAlbedoWorkspaceMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData* data)
{
    ReleaseObject(data);
}

void ReleaseVisibilityData(void* data)
{
    Geo::GeoFree(data);
}
