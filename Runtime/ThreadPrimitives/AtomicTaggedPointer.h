#pragma once
// A pointer and a 64-bit tag that change together through one 16-byte compare-and-swap. The lock-free stack, queue and
// job groups keep their heads in one: x86_64 has no load-linked/store-conditional, so a head that was popped and pushed
// back (same pointer) must still fail a stale compare-and-swap, and the tag, raised on every such change, makes it
// fail. Users never lower the tag. Any thread; never allocates.
//
// The compare-and-swap is inline cmpxchg16b, so no translation unit needs -mcx16 and no call goes to libatomic. Under
// ThreadSanitizer it goes through the 16-byte __sync builtin instead, which the sanitizer instruments (the asm would be
// invisible to it).
#include <atomic>
#include <cstdint>

struct TaggedPointer
{
    uint64_t tag;
    void* pointer;
};

class alignas(16) AtomicTaggedPointer
{
public:
    AtomicTaggedPointer() = default;
    AtomicTaggedPointer(const AtomicTaggedPointer&) = delete;
    AtomicTaggedPointer& operator=(const AtomicTaggedPointer&) = delete;

    // Only before the word is shared with other threads.
    void Initialize(uint64_t tag, void* pointer)
    {
        m_Tag = tag;
        m_Pointer = pointer;
    }

    uint64_t LoadTag(int order = __ATOMIC_ACQUIRE) const { return __atomic_load_n(&m_Tag, order); }
    void* LoadPointer(int order = __ATOMIC_RELAXED) const { return __atomic_load_n(&m_Pointer, order); }

    // A consistent pair without writing: tag, pointer, tag again, until both tag reads agree.
    // Tags never go down, so an unchanged tag means the pointer belongs to a state with that tag.
    // (A torn pair could, say, show a group's "not started" tag with the empty list of its
    // "started" state, which reads like a finished group.)
    TaggedPointer Load() const
    {
        TaggedPointer value;
        value.tag = LoadTag(__ATOMIC_ACQUIRE);
        for (;;)
        {
            value.pointer = LoadPointer(__ATOMIC_ACQUIRE);
            const uint64_t again = LoadTag(__ATOMIC_ACQUIRE);
            if (again == value.tag)
                return value;
            value.tag = again;
        }
    }

    // Full barrier. On failure 'expected' receives the current value, read atomically.
    bool CompareExchange(TaggedPointer& expected, TaggedPointer desired)
    {
#if defined(__x86_64__) && !defined(QUARN_THREAD_SANITIZER)
        uint64_t expectedTag = expected.tag;
        void* expectedPointer = expected.pointer;
        bool swapped;
        __asm__ __volatile__("lock cmpxchg16b %[word]"
                             : "=@ccz"(swapped), [word] "+m"(*reinterpret_cast<unsigned __int128*>(&m_Tag)),
                               "+a"(expectedTag), "+d"(expectedPointer)
                             : "b"(desired.tag), "c"(desired.pointer)
                             : "memory");
        expected.tag = expectedTag;
        expected.pointer = expectedPointer;
        return swapped;
#else
        const unsigned __int128 wanted = Pack(expected);
        unsigned __int128* word = reinterpret_cast<unsigned __int128*>(&m_Tag);
#if defined(__x86_64__)
        const unsigned __int128 seen = __sync_val_compare_and_swap(word, wanted, Pack(desired));
#else
        unsigned __int128 seen = wanted;
        __atomic_compare_exchange_n(word, &seen, Pack(desired), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
#endif
        expected = Unpack(seen);
        return seen == wanted;
#endif
    }

    // Full barrier; returns the value replaced.
    TaggedPointer Exchange(TaggedPointer desired)
    {
        TaggedPointer current = Load();
        while (!CompareExchange(current, desired))
        {
        }
        return current;
    }

private:
#if !defined(__x86_64__) || defined(QUARN_THREAD_SANITIZER)
    static unsigned __int128 Pack(TaggedPointer value)
    {
        return static_cast<unsigned __int128>(value.tag) |
               (static_cast<unsigned __int128>(reinterpret_cast<uintptr_t>(value.pointer)) << 64);
    }
    static TaggedPointer Unpack(unsigned __int128 word)
    {
        TaggedPointer value;
        value.tag = static_cast<uint64_t>(word);
        value.pointer = reinterpret_cast<void*>(static_cast<uintptr_t>(word >> 64));
        return value;
    }
#endif

    // The tag comes first: ThreadSanitizer files a 16-byte atomic under its first eight bytes, so
    // tag reads then synchronise with the compare-and-swaps that wrote them.
    uint64_t m_Tag = 0;
    void* m_Pointer = nullptr;
};
