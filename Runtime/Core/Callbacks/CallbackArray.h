#pragma once
// A fixed-size list of functions called when one engine-wide event happens. Registration never
// allocates. Callbacks may unregister themselves or others while the array is invoked: removal
// during a walk only clears the entry, so the walk position stays valid, and the array is
// compacted when the walk ends. Callbacks registered during a walk are called in the same walk
// (the count is re-read at every step). Not locked: each array is changed on one thread (the main thread for engine-wide events).
#include <atomic>
#include <cstdint>

constexpr uint32_t kMaxCallback = 128;

// Reports the full-array failure (fatal); out of line so this header needs no log sink.
void ReportCallbackRegistrationFailed();

template <class... Args> class CallbackArray
{
public:
    using FunctionType = void (*)(Args...);
    using UserDataFunctionType = void (*)(void* userData, Args...);

    constexpr CallbackArray() = default;
    CallbackArray(const CallbackArray&) = delete;
    CallbackArray& operator=(const CallbackArray&) = delete;

    // Give exactly one of the two functions; a plain function ignores userData.
    void Register(FunctionType function, UserDataFunctionType userDataFunction = nullptr, void* userData = nullptr)
    {
        if (function == nullptr && userDataFunction == nullptr)
            return;
        if (m_Count >= kMaxCallback)
        {
            ReportCallbackRegistrationFailed();
            return;
        }
        Entry& entry = m_Entries[m_Count];
        if (function != nullptr)
        {
            entry.function = reinterpret_cast<GenericFunction>(function);
            entry.userData = nullptr;
            entry.hasUserData = false;
        }
        else
        {
            entry.function = reinterpret_cast<GenericFunction>(userDataFunction);
            entry.userData = userData;
            entry.hasUserData = true;
        }
        ++m_Count;
    }

    void Register(UserDataFunctionType userDataFunction, void* userData)
    {
        Register(nullptr, userDataFunction, userData);
    }

    // Removes the first entry with this function and user data; no match does nothing.
    void Unregister(FunctionType function) { UnregisterEntry(reinterpret_cast<GenericFunction>(function), nullptr); }
    void Unregister(UserDataFunctionType function, void* userData)
    {
        UnregisterEntry(reinterpret_cast<GenericFunction>(function), userData);
    }

    // Registrars that must not register twice test this first.
    bool IsRegistered(FunctionType function) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].function == reinterpret_cast<GenericFunction>(function) && !m_Entries[i].hasUserData)
                return true;
        }
        return false;
    }

    // Calls every entry in registration order.
    void Invoke(Args... args)
    {
        m_InvokeDepth.fetch_add(1, std::memory_order_acq_rel);
        // The count is re-read at each step, so an entry registered by a callback runs in this walk.
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            // Copied first: the callback may clear its own entry.
            const Entry entry = m_Entries[i];
            if (entry.function == nullptr)
                continue;
            if (entry.hasUserData)
                reinterpret_cast<UserDataFunctionType>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<FunctionType>(entry.function)(args...);
        }
        // Only the outermost walk compacts; an enclosing walk still holds a position.
        if (m_InvokeDepth.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Compact();
    }

    uint32_t GetCount() const { return m_Count; }
    bool IsInvoking() const { return m_InvokeDepth.load(std::memory_order_acquire) != 0; }

private:
    using GenericFunction = void (*)();

    struct Entry
    {
        GenericFunction function = nullptr;
        void* userData = nullptr;
        bool hasUserData = false;
    };

    void UnregisterEntry(GenericFunction function, void* userData)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].function != function || m_Entries[i].userData != userData)
                continue;
            m_Entries[i] = Entry();
            if (IsInvoking())
            {
                m_NeedsCompaction = true;
                return;
            }
            for (uint32_t j = i + 1; j < m_Count; ++j)
                m_Entries[j - 1] = m_Entries[j];
            --m_Count;
            m_Entries[m_Count] = Entry();
            return;
        }
    }

    void Compact()
    {
        if (!m_NeedsCompaction)
            return;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].function != nullptr)
                m_Entries[kept++] = m_Entries[i];
        }
        for (uint32_t i = kept; i < m_Count; ++i)
            m_Entries[i] = Entry();
        m_Count = kept;
        m_NeedsCompaction = false;
    }

    Entry m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;                   // entries in use, packed at the front
    std::atomic<uint32_t> m_InvokeDepth{0}; // walks in progress (nested or on reporting threads)
    bool m_NeedsCompaction = false;         // an entry was cleared during a walk
};
