/*
 * Appends strings, references and padding to a byte buffer, and turns a live object into its
 * stored bytes by running the object's own transfer into memory. For that transfer the reference
 * hooks are swapped for a pair that looks instance IDs up in the caller's table. The table is
 * reached through a thread-local pointer, because the hooks are plain functions that get no
 * context argument.
 */
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTranslation.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

ObjectDataWriter& ObjectDataWriter::String(const std::string& text)
{
    // The length leaves the padding out: from an aligned start, "abcde" takes 4 + 5 bytes and then
    // 3 zeros.
    Write<int32_t>(static_cast<int32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    return Align();
}

ObjectDataWriter& ObjectDataWriter::Reference(int32_t fileIndex, int64_t pathID)
{
    Write<int32_t>(fileIndex);
    return Write<int64_t>(pathID);
}

ObjectDataWriter& ObjectDataWriter::Align()
{
    // Counted from the start of the whole buffer, not from the last value.
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

namespace ObjectDataWriterCpp
{
thread_local const ReferenceTable* t_Table = nullptr;

bool ToFileRelative(int32_t instanceID, int32_t& fileIndex, int64_t& pathID)
{
    // t_Table is set only while WriteObjectData runs, so this hook must not be called outside it.
    auto found = t_Table->find(instanceID);
    if (found == t_Table->end())
        return false;
    fileIndex = found->second.first;
    pathID = found->second.second;
    return true;
}

int32_t ToInstanceID(int32_t, int64_t, bool)
{
    // The reading direction, there to complete the pair of hooks.
    return 0;
}

const FileRelativeReferenceHooks kHooks = {&ToFileRelative, &ToInstanceID};
} // namespace ObjectDataWriterCpp

std::vector<uint8_t> WriteObjectData(Object& object, const ReferenceTable& references)
{
    using namespace ObjectDataWriterCpp;
    // The writer's own translation for the length of this write; the engine's is put back after.
    const FileRelativeReferenceHooks* previous = GetFileRelativeReferenceHooks();
    t_Table = &references;
    SetFileRelativeReferenceHooks(&kHooks);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        StreamedBinaryWrite write(kTransferFileRelativeReferences);
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        object.TransferWrite(write);
        // Has to come before bytes is copied out, as the cached writer may still hold data.
        write.GetCachedWriter().CompleteWriting();
    }
    SetFileRelativeReferenceHooks(previous);
    t_Table = nullptr;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
