#pragma once
// Bytes of object data for test files: typed values in either byte order with stream alignment,
// and the data of a live engine object written by its own transfer with its references stored the
// way a file stores them (local file index, path ID), taken from a table the caller fills.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Object;

class ObjectDataWriter
{
public:
    explicit ObjectDataWriter(bool bigEndian = false) : m_BigEndian(bigEndian) {}

    template <class T> ObjectDataWriter& Write(T value)
    {
        uint8_t bytes[sizeof(T)];
        __builtin_memcpy(bytes, &value, sizeof(T));
        if (m_BigEndian)
        {
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        }
        // Grown, then copied into (g++ 12 at -O3 reports a false overflow in a vector's insert of a range).
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + sizeof(T));
        __builtin_memcpy(m_Bytes.data() + at, bytes, sizeof(T));
        return *this;
    }
    // 32-bit length, the bytes, padding to 4.
    ObjectDataWriter& String(const std::string& text);
    // A stored reference: 32-bit file index, 64-bit path ID.
    ObjectDataWriter& Reference(int32_t fileIndex, int64_t pathID);
    ObjectDataWriter& Align();

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// Instance ID -> {local file index, path ID} of the file being written.
using ReferenceTable = std::map<int32_t, std::pair<int32_t, int64_t>>;

// The object's data as its streamed write produces it (little-endian), references translated
// through the table (an ID missing from it is stored as null).
std::vector<uint8_t> WriteObjectData(Object& object, const ReferenceTable& references);
