#pragma once
// A whole side file of a serialized file (the ".resS"-style payload file) held in memory, for reads
// that address it by offset. The bytes are 16-byte aligned under the resource label and owned here.
//
// Threads: created and destroyed on one thread; the bytes may be read from any thread afterwards.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

class ResourceImage
{
public:
    // Reads the file through the file system. A read that falls short is reported ("Resource image
    // couldn't be loaded completely") and the buffer is kept with what arrived (zeros after it).
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    // False when the whole file did not arrive.
    bool IsComplete() const { return m_Complete; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    bool m_Complete = false;
};
