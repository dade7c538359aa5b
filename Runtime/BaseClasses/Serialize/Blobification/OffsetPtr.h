#pragma once
// A reference inside a relocatable block: the signed distance in bytes from the pointer's own
// address to its target, 0 for null. A block made of such pointers can be copied or moved as a
// whole and read in place without fix-ups. The same structures serve as the source a BlobWriter
// copies from (pointing into ordinary memory) and as the block it produces. Not owning.
#include <cstdint>

template <class T> class OffsetPtr
{
public:
    OffsetPtr() = default;
    // Copying an offset would point the copy somewhere else; blocks are copied as whole bytes.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + m_Offset);
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : reinterpret_cast<const char*>(target) - reinterpret_cast<const char*>(this);
    }
    bool IsNull() const { return m_Offset == 0; }
    T& operator*() const { return *Get(); }
    T* operator->() const { return Get(); }
    T& operator[](uint32_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
};
