#pragma once
// Stands in for the platform's bound stream pair: an output stream whose bytes come out of the
// paired input stream through a buffer of fixed size. The writer blocks while the buffer is full;
// the reader never blocks, and asks to be told when bytes arrive.
//
// Threads: one writer thread and one reader thread; every member locks the pair's mutex.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class BoundStreamPair
{
public:
    explicit BoundStreamPair(size_t bufferSize);

    // --- the output stream (the writer) ---
    // Blocks while the buffer is full. Answers the bytes accepted (at most length; fewer when the
    // buffer had less room), or -1 once the input side is closed.
    ptrdiff_t Write(const uint8_t* bytes, size_t length);
    // The end of the body: the reader sees the end once the buffer is empty.
    void CloseOutput();

    // --- the input stream (the reader) ---
    enum class ReadStatus
    {
        Bytes,     // some bytes were copied
        WouldWait, // none there; onReadable runs once when bytes or the end arrive
        AtEnd,
    };
    // Copies up to capacity bytes; copied holds the count.
    ReadStatus Read(uint8_t* destination, size_t capacity, size_t& copied, const std::function<void()>& onReadable);
    // The reader is gone: a blocked writer wakes, and every later write answers -1.
    void CloseInput();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Room;
    std::vector<uint8_t> m_Buffer; // a ring of the pair's size; guarded by m_Mutex
    size_t m_Start = 0;            // guarded by m_Mutex
    size_t m_Count = 0;            // guarded by m_Mutex
    bool m_OutputClosed = false;   // guarded by m_Mutex
    bool m_InputClosed = false;    // guarded by m_Mutex
    std::function<void()> m_OnReadable; // guarded by m_Mutex
};
