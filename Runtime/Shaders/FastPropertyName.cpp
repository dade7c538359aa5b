/*
 * Maps shader property names to integer ids and back, in one registry that exists between
 * InitializeFastPropertyNames and CleanupFastPropertyNames. Names enter through RegisterName,
 * which searches under the shared lock and then inserts under the exclusive one. Built-in
 * parameters take their id from the device layer's tables, other names the next plain number.
 * Objects initialised before the registry exists are queued by address and filled in when it
 * starts.
 */
#include "Runtime/Shaders/FastPropertyName.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstring>
#include <map>

namespace FastPropertyNameCpp
{
struct PropertyNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using NameMap = std::map<const char*, int32_t, PropertyNameLess, LabelAllocator<std::pair<const char* const, int32_t>>>;

struct Registry
{
    // The keys are copies made by CopyName and belong to this map; cleanup frees them. The names
    // array below borrows the same pointers.
    NameMap ids{PropertyNameLess(), LabelAllocator<std::pair<const char* const, int32_t>>(kMemShader)}; // under s_NameLock
    dynamic_array<const char*> names{kMemDynamicArray}; // plain id -> the map's key; under s_NameLock
};

struct PendingName
{
    // Address of the queued object's index, written at start-up. The name pointer is kept without
    // a copy, so its text must last until then too.
    int32_t* id;
    const char* name;
};

constexpr int32_t kInitOrder = 0;

SpinLock s_NameLock;
std::atomic<Registry*> s_NameRegistry{nullptr};
int32_t s_NextPlainID = 0; // under s_NameLock
PendingName s_Pending[FastPropertyName::kMaxPendingNames];
int32_t s_PendingCount = 0;
InitCleanupNode s_NameNode;

char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(QUARN_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    std::memcpy(copy, name, length + 1);
    return copy;
}

// The tagged id of a built-in parameter name, or kNoProperty.
int32_t FindBuiltinID(const char* name)
{
    int32_t i = 0;
    // The first table that knows the name decides the tag. Index 5 in the vector table gives
    // 0x40000000 | 5 = 0x40000005.
    if (FindBuiltinVectorParam(name, &i))
        return static_cast<int32_t>(FastPropertyName::kBuiltinVectorTag | static_cast<uint32_t>(i));
    if (FindBuiltinMatrixParam(name, &i))
        return static_cast<int32_t>(FastPropertyName::kBuiltinMatrixTag | static_cast<uint32_t>(i));
    if (FindBuiltinTexEnvName(name, &i))
        return static_cast<int32_t>(FastPropertyName::kBuiltinTextureTag | static_cast<uint32_t>(i));
    return FastPropertyName::kNoProperty;
}

int32_t RegisterName(Registry& registry, const char* name)
{
    if (std::strcmp(name, FastPropertyName::kNoPropertyName) == 0)
        return FastPropertyName::kNoProperty;
    {
        SpinLock::AutoLockShared read(s_NameLock);
        auto found = registry.ids.find(name);
        if (found != registry.ids.end())
            return found->second;
    }
    const int32_t builtin = FindBuiltinID(name);
    // The copy is made outside the lock; a racing registration of the same name frees it below.
    char* copy = CopyName(name);
    SpinLock::AutoLock write(s_NameLock);
    // Another thread may have added the name since the shared lock was let go. The number is
    // therefore taken first and given back below if the insert finds the name; both steps run
    // under this lock, so no gap in the plain ids shows.
    const int32_t id = builtin != FastPropertyName::kNoProperty ? builtin : s_NextPlainID++;
    auto inserted = registry.ids.emplace(copy, id);
    if (!inserted.second)
    {
        QUARN_FREE(kMemShader, copy);
        if (builtin == FastPropertyName::kNoProperty)
            --s_NextPlainID;
        return inserted.first->second;
    }
    // Built-in names stay out of the array: a plain id is a position in it, and an extra entry
    // would shift the names that follow.
    if (builtin == FastPropertyName::kNoProperty)
        registry.names.push_back(copy);
    return id;
}

void InitializeNames(void*)
{
    InitializeFastPropertyNames();
}

void CleanupNames(void*)
{
    CleanupFastPropertyNames();
}
} // namespace FastPropertyNameCpp
using namespace FastPropertyNameCpp;

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
    {
        index = kNoProperty;
        return;
    }
    Registry* registry = s_NameRegistry.load(std::memory_order_acquire);
    if (registry == nullptr)
    {
        // Program load, before start-up: the id is filled when the registry starts.
        if (s_PendingCount < kMaxPendingNames)
            s_Pending[s_PendingCount++] = PendingName{&index, name};
        return;
    }
    index = RegisterName(*registry, name);
}

int32_t FastPropertyName::ToID(const char* name)
{
    Registry* registry = s_NameRegistry.load(std::memory_order_acquire);
    if (name == nullptr || registry == nullptr)
        return kNoProperty;
    return RegisterName(*registry, name);
}

const char* FastPropertyName::GetName(int32_t id)
{
    if (id == kNoProperty)
        return kNoPropertyName;
    const uint32_t tag = static_cast<uint32_t>(id) & kTagMask;
    // A plain id has no tag bits, so i is the id itself. The test for kNoProperty has to come
    // earlier, because -1 has both top bits set and would pass for a texture tag.
    const int32_t i = static_cast<int32_t>(static_cast<uint32_t>(id) & kIndexMask);
    if (tag == kBuiltinMatrixTag)
        return GetBuiltinMatrixParamName(i);
    if (tag == kBuiltinTextureTag)
        return GetBuiltinTexEnvName(i);
    if (tag == kBuiltinVectorTag)
        return GetBuiltinVectorParamName(i);
    Registry* registry = s_NameRegistry.load(std::memory_order_acquire);
    if (registry == nullptr)
        return kNoPropertyName;
    SpinLock::AutoLockShared read(s_NameLock);
    return static_cast<size_t>(i) < registry->names.size() ? registry->names[i] : kNoPropertyName;
}

uint32_t PropertyNameHash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

int32_t FindPropertyByNameHash(uint32_t hash)
{
    Registry* registry = s_NameRegistry.load(std::memory_order_acquire);
    if (registry == nullptr)
        return FastPropertyName::kNoProperty;
    int32_t result = FastPropertyName::kNoProperty;
    SpinLock::AutoLockShared read(s_NameLock);
    // Hashes the registered names one after another on each call, so the cost grows with the
    // registry. There is no early exit, which is what makes the last match win.
    for (const auto& entry : registry->ids)
        if (PropertyNameHash(entry.first) == hash)
            result = entry.second;
    return result;
}

void InitializeFastPropertyNames()
{
    if (s_NameRegistry.load(std::memory_order_acquire) != nullptr)
        return;
    // Must come before the first RegisterName, which asks these tables; without them a built-in
    // name would get a plain id.
    InitializeBuiltinShaderParamNames();
    Registry* registry = QUARN_NEW(Registry, kMemShader);
    // Published before empty.Init below: with no registry, Init would queue the address of that
    // local object instead of registering the empty name as 0.
    s_NameRegistry.store(registry, std::memory_order_release);
    FastPropertyName empty;
    empty.Init("");
    for (int32_t i = 0; i < s_PendingCount; ++i)
        *s_Pending[i].id = RegisterName(*registry, s_Pending[i].name);
    s_PendingCount = 0;
}

void CleanupFastPropertyNames()
{
    // The exchange makes a second call find null and return, so the names are freed once.
    Registry* registry = s_NameRegistry.exchange(nullptr, std::memory_order_acq_rel);
    if (registry == nullptr)
        return;
    // The keys can go before the map does, since destroying a std::map compares no keys.
    for (const auto& entry : registry->ids)
        QUARN_FREE(kMemShader, const_cast<char*>(entry.first));
    QUARN_DELETE(registry, kMemShader);
    s_NextPlainID = 0;
    CleanupBuiltinShaderParamNames();
}

bool AreFastPropertyNamesInitialized()
{
    return s_NameRegistry.load(std::memory_order_acquire) != nullptr;
}

int32_t GetFastPropertyNameCount()
{
    SpinLock::AutoLockShared read(s_NameLock);
    return s_NextPlainID;
}

void RegisterFastPropertyNameStatics()
{
    InitCleanupRegistry::Add(s_NameNode, &InitializeNames, &CleanupNames, kInitOrder, nullptr);
}
