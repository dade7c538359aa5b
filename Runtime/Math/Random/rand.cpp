// The process-wide random generator and its entropy seed.
#include "Runtime/Math/Random/Random.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <atomic>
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

uint64_t Mix64(uint64_t v)
{
    // SplitMix64 finaliser: every input bit reaches every output bit.
    v ^= v >> 30;
    v *= 0xBF58476D1CE4E5B9ull;
    v ^= v >> 27;
    v *= 0x94D049BB133111EBull;
    v ^= v >> 31;
    return v;
}

// Used only when the system's entropy devices fail. The record is the one the engine hashes into
// its seed (wall clock in 100 ns units, monotonic clock, version hash, call counter, process id,
// device identifier hash). This build has no 128-bit hash module for the two hashed fields and the
// final hash, so the record is folded with a 64-bit mixer.
void FillFallbackSeed(unsigned char* out)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    timespec monotonic{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);

    const uint64_t record[6] = {
        static_cast<uint64_t>(now.tv_sec) * 10000000ull + static_cast<uint64_t>(now.tv_usec) * 10ull,
        static_cast<uint64_t>(monotonic.tv_sec) * 1000000000ull + static_cast<uint64_t>(monotonic.tv_nsec),
        0,  // engine version hash
        static_cast<uint64_t>(static_cast<int64_t>(s_SeedCallCounter.fetch_add(1) + 1)),
        static_cast<uint64_t>(static_cast<int64_t>(getpid())),
        0,  // device identifier hash; Linux has no vendor identifier
    };
    uint64_t h0 = 0x9E3779B97F4A7C15ull, h1 = 0xC2B2AE3D27D4EB4Full;
    for (uint64_t field : record)
    {
        h0 = Mix64(h0 ^ field);
        h1 = Mix64(h1 + field + h0);
    }
    std::memcpy(out, &h0, 8);
    std::memcpy(out + 8, &h1, 8);
}
} // namespace GlobalRandom

void FillRandomSeed(void* buffer)
{
    unsigned char bytes[16];
    size_t got = GlobalRandom::ReadEntropy("/dev/urandom", O_RDONLY, bytes, sizeof(bytes));
    if (got < sizeof(bytes))
        got = GlobalRandom::ReadEntropy("/dev/random", O_RDONLY | O_NONBLOCK, bytes, sizeof(bytes));
    if (got < sizeof(bytes))
        GlobalRandom::FillFallbackSeed(bytes);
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
