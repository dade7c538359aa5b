#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

#include <algorithm>

namespace SafeBinaryReadLocal
{
constexpr size_t kReservedRecords = 64;
constexpr int32_t kNoCachedIndex = 0x7fffffff;
constexpr FieldMetaFlags kAlignmentFlags = kMetaAlignAfter | kMetaDescendantAligns;
} // namespace SafeBinaryReadLocal

SafeBinaryRead::SafeBinaryRead() : TransferBackendBase(0), m_Positions(kMemSerialization), m_Arrays(kMemSerialization)
{
    m_Positions.reserve(SafeBinaryReadLocal::kReservedRecords);
    m_Arrays.reserve(SafeBinaryReadLocal::kReservedRecords);
}

CachedReader& SafeBinaryRead::InitSafeRead(const TypeTreeIterator& root, size_t start, size_t size,
                                           InstructionFlags flags, MemLabelId label)
{
    m_Flags = flags;
    m_Label = label;
    m_Root = root;
    m_ObjectStart = start;
    m_ObjectEnd = size > ~size_t(0) - start ? ~size_t(0) : start + size;
    m_Positions.clear();
    m_Arrays.clear();
    m_DidReadLastField = false;
    return m_Reader;
}

bool SafeBinaryRead::IsFixedSize(const TypeTreeNode& node)
{
    return node.m_ByteSize >= 0 && (node.m_MetaFlag & SafeBinaryReadLocal::kAlignmentFlags) == 0;
}

size_t SafeBinaryRead::MarkDamaged()
{
    m_Reader.CheckBounds(m_ObjectEnd, 1);
    return m_ObjectEnd;
}

int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion,
                                  bool acceptOtherType)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    m_DidReadLastField = false;

    if (m_Positions.empty())
    {
        if (m_Root.IsNull())
            return kFieldAbsent;
        if (std::strcmp(m_Root.Name(), name) != 0)
            ErrorString("name != m_OldBaseType.Name()");
        m_Positions.push_back(
            PositionRecord{m_Root, typeName, m_ObjectStart, 1, m_ObjectStart, m_Root.Children(), false});
        return kReadByFields;
    }

    // Copied out: pushing the new record may move the stack.
    const size_t depth = m_Positions.size() - 1;
    TypeTreeIterator match;
    size_t position = 0;
    {
        PositionRecord& record = m_Positions.back();
        // First pass: from where the last lookup ended, exact names only. Fields read in stored
        // order cost one comparison each: a child the last lookup took is stepped over unread
        // (array elements are the exception: "data" is asked for once per element).
        size_t at = record.cursorPosition;
        TypeTreeIterator it = record.cursor;
        if (record.cursorTaken && !it.IsNull() && !record.node.GetNode().IsArray())
        {
            at = SkipField(it, at);
            it = it.Next();
        }
        for (; !it.IsNull(); it = it.Next())
        {
            if (std::strcmp(it.Name(), name) == 0)
            {
                match = it;
                position = at;
                break;
            }
            at = SkipField(it, at);
        }
        // Second pass: all children, exact names or registered old names.
        if (match.IsNull())
        {
            const TransferNameConversions::OldNameSet* oldNames =
                TransferNameConversions::Find(TransferNameConversions::Get(), record.typeName, name);
            at = record.start;
            for (TypeTreeIterator it = record.node.Children(); !it.IsNull(); it = it.Next())
            {
                const char* childName = it.Name();
                if (std::strcmp(childName, name) == 0 || TransferNameConversions::Contains(oldNames, childName))
                {
                    match = it;
                    position = at;
                    break;
                }
                at = SkipField(it, at);
            }
        }
        if (match.IsNull())
            return kFieldAbsent;
        record.cursor = match;
        record.cursorPosition = position;
        record.cursorTaken = true;

        // An element of an open array: element k lies after the k elements before it.
        if (record.node.GetNode().IsArray() && !(match == record.node.Children()) && !m_Arrays.empty() &&
            m_Arrays.back().positionDepth == depth)
        {
            ArrayRecord& array = m_Arrays.back();
            const int32_t k = array.index;
            const TypeTreeNode& element = match.GetNode();
            if (IsFixedSize(element))
                position += static_cast<size_t>(k) * static_cast<size_t>(element.m_ByteSize);
            else
            {
                int32_t index = 0;
                size_t elementPosition = position;
                if (array.cachedIndex <= k)
                {
                    index = array.cachedIndex;
                    elementPosition = array.cachedPosition;
                }
                for (; index < k && !m_Reader.IsOutOfBounds(); ++index)
                    elementPosition = SkipField(match, elementPosition);
                array.cachedIndex = k;
                array.cachedPosition = elementPosition;
                position = elementPosition;
            }
            array.index = k + 1;
        }
    }

    m_Positions.push_back(PositionRecord{match, typeName, position, 1, position, match.Children(), false});
    const TypeTreeNode& node = match.GetNode();
    // Type names that are common strings compare by pointer.
    const char* storedType = match.Type();
    if (acceptOtherType || storedType == typeName || std::strcmp(storedType, typeName) == 0)
        return IsFixedSize(node) ? kFixedSize : kReadByFields;
    if (conversion != nullptr)
        *conversion = FindConversion(storedType, typeName);
    return kConvert;
}

void SafeBinaryRead::EndTransfer()
{
    if (!m_Positions.empty())
        m_Positions.pop_back();
    m_DidReadLastField = true;
}

int SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    if (BeginTransfer(name, typeName, nullptr, false) == kFieldAbsent)
        return kFieldAbsent;

    ConversionFunction conversion = nullptr;
    const int sizeResult = BeginTransfer(CommonTypeName("size"), CommonTypeName("int"), &conversion, false);
    if (sizeResult > 0)
        size = ReadStoredValue<int32_t>();
    else if (sizeResult == kConvert && conversion != nullptr)
        conversion(&size, *this);
    if (sizeResult != kFieldAbsent)
        EndTransfer();

    // A count the object's bytes cannot hold is damage: the container stays as it was.
    const PositionRecord& array = m_Positions.back();
    const TypeTreeIterator sizeNode = array.node.Children();
    const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
    const size_t minimum = std::max<size_t>(element.IsNull() ? 1 : MinimumStoredSize(element), 1);
    if (size < 0 || static_cast<size_t>(size) > BytesLeftAt(array.start + 4) / minimum)
    {
        MarkDamaged();
        EndTransfer();
        return kFieldAbsent;
    }

    m_Arrays.push_back(ArrayRecord{0, ~size_t(0), SafeBinaryReadLocal::kNoCachedIndex, m_Positions.size() - 1});
    return kReadByFields;
}

void SafeBinaryRead::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndTransfer();
}

void SafeBinaryRead::SetVersion(int16_t version)
{
    if (!m_Positions.empty())
        m_Positions.back().expectedVersion = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    if (m_Positions.empty())
        return true;
    const PositionRecord& record = m_Positions.back();
    return record.node.GetNode().m_Version == static_cast<int16_t>(record.expectedVersion);
}

bool SafeBinaryRead::IsVersion(int16_t version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version == version;
}

bool SafeBinaryRead::IsVersionAtMost(int16_t version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version <= version;
}

void SafeBinaryRead::OverrideRootTypeName(const char* typeName)
{
    if (!m_Positions.empty())
        m_Positions.back().typeName = typeName;
}

void SafeBinaryRead::TransferReference(int32_t& instanceID, bool isDirectPointer)
{
    // What an absent field keeps: the current reference's own stored form where that needs no file.
    int32_t fileID = HasFlag(kTransferFileRelativeReferences) ? 0 : instanceID;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    bool found = m_DidReadLastField;
    Transfer(pathID, "m_PathID");
    found = found || m_DidReadLastField;
    if (found)
        instanceID = StoredReferenceToInstanceID(fileID, pathID, m_Flags);
}

void SafeBinaryRead::TransferTypeless(int32_t* size, const char* name, FieldMetaFlags metaFlags)
{
    int32_t count = 0;
    if (BeginArrayTransfer(name, CommonTypeName("TypelessData"), count) == kFieldAbsent)
    {
        *size = 0;
        return;
    }
    const size_t dataPosition = m_Positions.back().start + 4;
    EndArrayTransfer();
    *size = count;
    m_Reader.SetAbsolutePosition(dataPosition);
}

void SafeBinaryRead::TransferTypelessData(int32_t size, void* data)
{
    if (size > 0 && data != nullptr)
        m_Reader.ReadDirect(data, static_cast<size_t>(size));
}

size_t SafeBinaryRead::MinimumStoredSize(const TypeTreeIterator& node) const
{
    const TypeTreeNode& stored = node.GetNode();
    if (stored.m_ByteSize >= 0)
        return static_cast<size_t>(stored.m_ByteSize);
    if (stored.IsArray())
        return 4;
    size_t total = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        total += MinimumStoredSize(child);
    return total;
}

size_t SafeBinaryRead::SkipField(const TypeTreeIterator& node, size_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    if (stored.m_ByteSize >= 0 && (stored.m_MetaFlag & kMetaDescendantAligns) == 0)
        position += static_cast<size_t>(stored.m_ByteSize);
    else if (stored.IsArray())
    {
        int32_t count = 0;
        m_Reader.Read(count, position);
        if (HasFlag(kTransferSwapBytes))
            ByteSwapValue(count);
        position += 4;
        if (count >= 1)
        {
            const TypeTreeIterator sizeNode = node.Children();
            const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
            if (element.IsNull())
                return MarkDamaged();
            const size_t left = BytesLeftAt(position);
            const TypeTreeNode& elementNode = element.GetNode();
            if (IsFixedSize(elementNode))
            {
                const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(elementNode.m_ByteSize);
                if (bytes > left)
                    return MarkDamaged();
                position += bytes;
            }
            else
            {
                const size_t minimum = std::max<size_t>(MinimumStoredSize(element), 1);
                if (static_cast<size_t>(count) > left / minimum)
                    return MarkDamaged();
                for (int32_t i = 0; i < count && !m_Reader.IsOutOfBounds(); ++i)
                    position = SkipField(element, position);
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SkipField(child, position);
    }
    if ((stored.m_MetaFlag & kMetaAlignAfter) != 0)
        position = (position + 3) & ~size_t(3);
    return position;
}
