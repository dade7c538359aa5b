#include "Runtime/Shaders/FastPropertyName.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Threads/Primitives/ReadWriteLock.h"

#include <cstring>

namespace FastPropertyNameCpp
{
struct NameTable
{
    ReadWriteLock lock;
    core::hash_map<core::string, int32_t> ids{kMemShader}; // under lock; identifiers are 0..size-1
};

NameTable& Table()
{
    static NameTable s_Table;
    return s_Table;
}
} // namespace FastPropertyNameCpp
using namespace FastPropertyNameCpp;

namespace FastPropertyName
{
int32_t Init(const char* name)
{
    if (name == nullptr || std::strcmp(name, kNoPropertyName) == 0)
        return kNoProperty;
    NameTable& table = Table();
    core::string key(name, kMemShader);
    {
        ReadWriteLock::AutoReadLock read(table.lock);
        if (const int32_t* found = table.ids.find_value(key))
            return *found;
    }
    ReadWriteLock::AutoWriteLock write(table.lock);
    // Another thread may have added the name between the two locks.
    if (const int32_t* found = table.ids.find_value(key))
        return *found;
    const int32_t id = static_cast<int32_t>(table.ids.size());
    table.ids.insert(key, id);
    return id;
}
} // namespace FastPropertyName
