/*
 * Encodes a file description into the bytes of a serialized file, for a range of format versions,
 * and writes bytes to disk. WriteSerializedFile lays the object data out first, because the
 * metadata records where each object starts, then writes the metadata, and fills in the 20-byte
 * header once the sizes are known. Fields come and go with the version, so a changed version test
 * shifts everything that follows it. The header's numbers are big-endian in either case; the
 * metadata follows the description's byte order, and object data is copied as given.
 */
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/BuildVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SerializedFileWriterCpp
{
// Appends values to a vector it does not own. It keeps no position, so other code may append to
// the same vector between calls. Reversing the bytes for big-endian output presumes a
// little-endian machine.
class Bytes
{
public:
    Bytes(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    template <class T> void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (m_BigEndian)
        {
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        }
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    // The terminating zero is written and no length, so the zero is what ends the string in the
    // file.
    void PutString(const char* text) { m_Out.insert(m_Out.end(), text, text + std::strlen(text) + 1); }
    void PutWords(const uint32_t (&words)[4])
    {
        for (uint32_t word : words)
            Put(word);
    }
    // Alignment counted from base (the metadata block's first byte).
    void AlignFrom(size_t base)
    {
        // With base 20 and 27 bytes in the vector, 7 are counted and one zero is added.
        while ((m_Out.size() - base) % 4 != 0)
            m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};

bool UsesBlobLayout(uint32_t version)
{
    // Version 11 lies between two blob versions but uses the recursive layout.
    return version == 10 || version >= 12;
}

void WriteNodeRecursive(const TypeTreeIterator& node, uint32_t version, Bytes& out)
{
    const TypeTreeNode& n = node.GetNode();
    out.PutString(node.Type());
    out.PutString(node.Name());
    out.Put<int32_t>(n.m_ByteSize);
    if (version == 2)
        out.Put<int32_t>(0);
    if (version != 3)
        out.Put<int32_t>(n.m_Index);
    out.Put<int32_t>(n.IsArray() ? 1 : 0);
    out.Put<int32_t>(n.m_Version);
    if (version != 3)
        out.Put<uint32_t>(n.m_MetaFlag);
    int32_t children = 0;
    // The count stands before the children in the file, so they are walked once to count and once
    // to write.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++children;
    out.Put<int32_t>(children);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        WriteNodeRecursive(child, version, out);
}

void WriteType(const WriterTypeRecord& type, const SerializedFileDescription& d, Bytes& out,
               std::vector<uint8_t>& raw)
{
    // out and raw append to the same vector: out for the single fields, raw for WriteTypeTree,
    // which wraps it in a Bytes of its own. The order of the calls is thus the order in the file.
    out.Put<int32_t>(type.classID);
    if (d.version >= 16)
        out.Put<uint8_t>(type.stripped ? 1 : 0);
    if (d.version >= 17)
        out.Put<int16_t>(type.scriptTypeIndex);
    if (d.version >= 13)
    {
        // A type with class ID 1 and script index -1 gets only the type hash; one with script
        // index 0 gets the script ID before it.
        if (type.classID == -1 || type.classID == 114 || type.scriptTypeIndex >= 0)
            out.PutWords(type.scriptID);
        out.PutWords(type.typeHash);
    }
    // The metadata has a type tree flag only from version 13 on; before that a tree is written
    // whatever typeTreeEnabled says.
    if (d.typeTreeEnabled || d.version < 13)
    {
        if (type.tree != nullptr)
            WriteTypeTree(*type.tree, d.version, d.bigEndian, raw);
        else if (UsesBlobLayout(d.version))
            out.Put<uint32_t>(0);
        else
        {
            TypeTree empty;
            WriteTypeTree(empty, d.version, d.bigEndian, raw);
        }
    }
}

void WriteMetadata(const SerializedFileDescription& d, const std::vector<uint32_t>& starts,
                   std::vector<uint8_t>& raw)
{
    // raw already holds the header, and in the old layout the data too, so alignment needs this
    // starting point. starts must have one value per object, in the order of d.objects and already
    // counted from where the version expects.
    const size_t base = raw.size();
    Bytes out(raw, d.bigEndian);
    if (d.version >= 7)
        out.PutString(d.engineVersion.empty() ? GetEngineVersion() : d.engineVersion.c_str());
    if (d.version >= 8)
        out.Put<int32_t>(d.targetPlatform);
    if (d.version >= 13)
        out.Put<uint8_t>(d.typeTreeEnabled ? 1 : 0);
    out.Put<int32_t>(static_cast<int32_t>(d.types.size()));
    for (const WriterTypeRecord& type : d.types)
        WriteType(type, d, out, raw);
    if (d.version >= 7 && d.version <= 13)
        out.Put<int32_t>(0);
    out.Put<int32_t>(static_cast<int32_t>(d.objects.size()));
    for (size_t i = 0; i < d.objects.size(); ++i)
    {
        const WriterObject& object = d.objects[i];
        // Before version 14 only the low 32 bits of a path ID are stored, without alignment.
        if (d.version >= 14)
        {
            out.AlignFrom(base);
            out.Put<int64_t>(object.pathID);
        }
        else
            out.Put<int32_t>(static_cast<int32_t>(object.pathID));
        out.Put<uint32_t>(starts[i]);
        out.Put<uint32_t>(static_cast<uint32_t>(object.data.size()));
        out.Put<uint32_t>(object.typeID);
        // From version 16 on an object's class is found through typeID alone, and from 17 on the
        // script index and the stripped flag stand only in the type record.
        if (d.version <= 15)
            out.Put<int16_t>(object.classID);
        if (d.version <= 10)
            out.Put<uint16_t>(0);
        if (d.version >= 11 && d.version <= 16)
            out.Put<int16_t>(object.scriptTypeIndex);
        if (d.version >= 15 && d.version <= 16)
            out.Put<uint8_t>(object.stripped ? 1 : 0);
    }
    if (d.version >= 11)
    {
        out.Put<int32_t>(static_cast<int32_t>(d.scriptTypes.size()));
        for (const WriterScriptReference& script : d.scriptTypes)
        {
            out.Put<int32_t>(script.fileIndex);
            if (d.version >= 14)
            {
                out.AlignFrom(base);
                out.Put<int64_t>(script.localID);
            }
            else
                out.Put<int32_t>(static_cast<int32_t>(script.localID));
        }
    }
    out.Put<int32_t>(static_cast<int32_t>(d.externals.size()));
    for (const WriterExternal& external : d.externals)
    {
        if (d.version >= 6)
            out.PutString(external.assetPath.c_str());
        if (d.version >= 5)
        {
            out.PutWords(external.guid);
            out.Put<int32_t>(external.type);
        }
        out.PutString(external.pathName.c_str());
    }
    if (d.version >= 20)
    {
        out.Put<int32_t>(static_cast<int32_t>(d.refTypes.size()));
        for (const WriterTypeRecord& type : d.refTypes)
            WriteType(type, d, out, raw);
    }
    if (d.version >= 5)
        out.PutString(d.userInformation.c_str());
}

void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    // Overwrites four bytes that must already exist; it does not grow the vector.
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

// Object data laid out from the data region's start; fills each object's start.
std::vector<uint8_t> LayOutData(const SerializedFileDescription& d, std::vector<uint32_t>& starts)
{
    std::vector<uint8_t> data;
    // An alignment of 0 would make the remainder below divide by zero, so it counts as 1, which
    // adds no padding.
    const size_t alignment = d.objectAlignment > 0 ? d.objectAlignment : 1;
    for (const WriterObject& object : d.objects)
    {
        // With alignment 8 and a first object of 13 bytes, 3 zeros follow and the second object
        // starts at 16. The padding is not part of either object's size.
        while (data.size() % alignment != 0)
            data.push_back(0);
        starts.push_back(static_cast<uint32_t>(data.size()));
        data.insert(data.end(), object.data.begin(), object.data.end());
    }
    return data;
}
} // namespace SerializedFileWriterCpp

// Appends the tree to out, either node by node or as a blob: two counts, fixed-size nodes, then
// one string buffer that the nodes point into by offset. A node takes 24 bytes, or 32 from version
// 18 on, so 3 nodes with 40 string bytes make 8 + 72 + 40 = 120 bytes, or 144. ObjectFileBuilder
// compares layouts by these bytes.
void WriteTypeTree(const TypeTree& tree, uint32_t version, bool bigEndian, std::vector<uint8_t>& out)
{
    using namespace SerializedFileWriterCpp;
    Bytes bytes(out, bigEndian);
    if (!UsesBlobLayout(version))
    {
        WriteNodeRecursive(tree.Root(), version, bytes);
        return;
    }
    const TypeTreeData& data = tree.GetData();
    bytes.Put<uint32_t>(static_cast<uint32_t>(data.m_Nodes.size()));
    bytes.Put<uint32_t>(static_cast<uint32_t>(data.m_Strings.size()));
    for (const TypeTreeNode& node : data.m_Nodes)
    {
        bytes.Put<int16_t>(node.m_Version);
        bytes.Put<uint8_t>(node.m_Level);
        bytes.Put<uint8_t>(node.m_TypeFlags);
        bytes.Put<uint32_t>(node.m_TypeStrOffset);
        bytes.Put<uint32_t>(node.m_NameStrOffset);
        bytes.Put<int32_t>(node.m_ByteSize);
        bytes.Put<int32_t>(node.m_Index);
        bytes.Put<uint32_t>(node.m_MetaFlag);
        if (version >= 18)
        {
            // Copied as stored, in the machine's order: nothing reads it.
            const uint8_t* reserved = reinterpret_cast<const uint8_t*>(&node.m_Reserved);
            out.insert(out.end(), reserved, reserved + 8);
        }
    }
    // Copied unchanged, so the offsets stored in the nodes still fit.
    out.insert(out.end(), data.m_Strings.begin(), data.m_Strings.end());
}

std::vector<uint8_t> WriteSerializedFile(const SerializedFileDescription& d)
{
    using namespace SerializedFileWriterCpp;
    std::vector<uint32_t> starts;
    const std::vector<uint8_t> data = LayOutData(d, starts);
    // Header space, zero until patched: metadata size at 0, file size at 4, version at 8, data
    // offset at 12, byte order at 16. The last two are filled only from version 9 on.
    std::vector<uint8_t> file(20, 0);
    if (d.version >= 9)
    {
        WriteMetadata(d, starts, file);
        // Taken before the padding, so it covers the metadata alone. 100 bytes of metadata end at
        // 120, 8 zeros follow and the data starts at 128. Starting on a multiple of 16 keeps
        // object alignments of 2, 4, 8 and 16 true in the file as well.
        const uint32_t metadataSize = static_cast<uint32_t>(file.size() - 20);
        while (file.size() % 16 != 0)
            file.push_back(0);
        const uint32_t dataOffset = static_cast<uint32_t>(file.size());
        file.insert(file.end(), data.begin(), data.end());
        PutBigEndian32(file, 0, metadataSize);
        PutBigEndian32(file, 12, dataOffset);
        file[16] = d.bigEndian ? 1 : 0;
    }
    else
    {
        // Old layout: the data region starts at the file's first byte (so object starts count the
        // header in), the metadata with its leading endianness byte fills the end.
        std::vector<uint32_t> shifted;
        // An object at 64 in the data region is recorded at 84.
        for (uint32_t start : starts)
            shifted.push_back(start + 20);
        file.insert(file.end(), data.begin(), data.end());
        // Measured before the endianness byte, which therefore counts in the metadata size. File
        // size minus metadata size leads back to that byte.
        const size_t metadataStart = file.size();
        file.push_back(d.bigEndian ? 1 : 0);
        WriteMetadata(d, shifted, file);
        PutBigEndian32(file, 0, static_cast<uint32_t>(file.size() - metadataStart));
    }
    // Waits for both layouts to finish, as the file has its final length only here.
    PutBigEndian32(file, 4, static_cast<uint32_t>(file.size()));
    PutBigEndian32(file, 8, d.version);
    return file;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    // Read right after the open, before another call can change errno; it has a meaning only if
    // the open failed.
    int failure = errno;
    // Empty input skips the write and still leaves an empty file.
    if (ok && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    {
        ok = false;
        failure = errno;
    }
    // Buffered bytes reach the disk at the close, which a full disk fails too.
    if (f != nullptr && std::fclose(f) != 0 && ok)
    {
        // Reached only when nothing failed earlier, so the first error is the one reported.
        ok = false;
        failure = errno;
    }
    if (ok)
        return true;
    // A file that was opened is removed rather than left incomplete. Earlier contents at that path
    // are gone by then, since opening with "wb" empties the file.
    if (f != nullptr)
        std::remove(path.c_str());
    if (error != nullptr)
        *error = "cannot write " + path + ": " + std::strerror(failure);
    return false;
}
