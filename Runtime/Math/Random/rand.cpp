// The process-wide random generator and its entropy seed.
#include "Runtime/Math/Random/Random.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/time.h>
#include <unistd.h>

namespace GlobalRandom
{
enum class State
{
    NotCreated,
    Alive,
    Destroyed,
};

std::atomic<Rand*> s_Instance{nullptr};
std::mutex s_Mutex;  // guards s_State and creation/destruction of s_Instance
State s_State = State::NotCreated;
std::atomic<int64_t> s_SeedCallCounter{0};

// Reads up to size bytes; returns how many arrived.
size_t ReadEntropy(const char* path, int flags, unsigned char* buffer, size_t size)
{
    const int fd = open(path, flags);
    if (fd < 0)
        return 0;
    size_t total = 0;
    while (total < size)
    {
        const ssize_t got = read(fd, buffer + total, size - total);
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    close(fd);
    return total;
}

// The text's 128-bit hash folded to 64 bits, as the seed record holds its text fields.
uint64_t HashTextForSeed(const char* text)
{
    const Hash128 hash = ComputeSpookyHash128(text, strlen(text));
    return hash.halves[0] ^ hash.halves[1];
}

// The engine version with the source revision ("1.0.0f1_000000000000"), hashed once.
uint64_t GetVersionSeedField()
{
    static const uint64_t s_Field = [] {
        char text[128];
        snprintf(text, sizeof(text), "%s_%s", GetEngineVersion(), GetSourceRevision());
        return HashTextForSeed(text);
    }();
    return s_Field;
}
} // namespace GlobalRandom

// Used only when the system's entropy devices fail: a record of everything that differs between
// runs and calls, hashed into the 16 bytes.
void FillFallbackSeed(void* buffer)
{
    using namespace GlobalRandom;
    timeval now{};
    gettimeofday(&now, nullptr);
    timespec monotonic{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);

    const uint64_t record[6] = {
        static_cast<uint64_t>(now.tv_sec) * 10000000ull + static_cast<uint64_t>(now.tv_usec) * 10ull,
        static_cast<uint64_t>(monotonic.tv_sec) * 1000000000ull + static_cast<uint64_t>(monotonic.tv_nsec),
        GetVersionSeedField(),
        static_cast<uint64_t>(static_cast<int64_t>(s_SeedCallCounter.fetch_add(1) + 1)),
        static_cast<uint64_t>(static_cast<int64_t>(getpid())),
        // Linux has no vendor identifier; an absent one counts as the empty text.
        HashTextForSeed(""),
    };
    const Hash128 seed = ComputeSpookyHash128(record, sizeof(record));
    std::memcpy(buffer, seed.bytes, sizeof(seed.bytes));
}

void FillRandomSeed(void* buffer)
{
    unsigned char bytes[16];
    size_t got = GlobalRandom::ReadEntropy("/dev/urandom", O_RDONLY, bytes, sizeof(bytes));
    if (got < sizeof(bytes))
        got = GlobalRandom::ReadEntropy("/dev/random", O_RDONLY | O_NONBLOCK, bytes, sizeof(bytes));
    if (got < sizeof(bytes))
        FillFallbackSeed(bytes);
    std::memcpy(buffer, bytes, sizeof(bytes));
}

void InitializeGlobalRand()
{
    using namespace GlobalRandom;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_State != State::NotCreated)
        return;
    void* memory = AllocateWithLabel(sizeof(Rand), kMemUtility, 4, __FILE__, __LINE__);
    Rand* rand = new (memory) Rand();
    uint32_t words[4];
    FillRandomSeed(words);
    rand->x = words[0];
    rand->y = words[1];
    rand->z = words[2];
    rand->w = words[3];
    s_Instance.store(rand, std::memory_order_release);
    s_State = State::Alive;
}

void CleanupGlobalRand()
{
    using namespace GlobalRandom;
    std::lock_guard<std::mutex> lock(s_Mutex);
    Rand* rand = s_Instance.exchange(nullptr, std::memory_order_acq_rel);
    if (rand != nullptr)
    {
        rand->~Rand();
        FreeWithLabel(rand, kMemUtility);
    }
    s_State = State::Destroyed;
}

Rand* GetGlobalRand()
{
    Rand* rand = GlobalRandom::s_Instance.load(std::memory_order_acquire);
    if (rand != nullptr)
        return rand;
    InitializeGlobalRand();  // no-op after CleanupGlobalRand: the instance stays gone
    return GlobalRandom::s_Instance.load(std::memory_order_acquire);
}
