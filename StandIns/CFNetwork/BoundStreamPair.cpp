#include "StandIns/CFNetwork/BoundStreamPair.h"

#include <algorithm>

BoundStreamPair::BoundStreamPair(size_t bufferSize) : m_Buffer(bufferSize) {}

ptrdiff_t BoundStreamPair::Write(const uint8_t* bytes, size_t length)
{
    std::function<void()> wake;
    size_t accepted = 0;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Room.wait(lock, [&] { return m_InputClosed || m_Count < m_Buffer.size(); });
        if (m_InputClosed || m_OutputClosed)
            return -1;
        accepted = std::min(length, m_Buffer.size() - m_Count);
        for (size_t i = 0; i < accepted; ++i)
            m_Buffer[(m_Start + m_Count + i) % m_Buffer.size()] = bytes[i];
        m_Count += accepted;
        wake.swap(m_OnReadable);
    }
    if (wake)
        wake();
    return static_cast<ptrdiff_t>(accepted);
}

void BoundStreamPair::CloseOutput()
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_OutputClosed = true;
        wake.swap(m_OnReadable);
    }
    if (wake)
        wake();
}

BoundStreamPair::ReadStatus BoundStreamPair::Read(uint8_t* destination, size_t capacity, size_t& copied,
                                                  const std::function<void()>& onReadable)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    copied = std::min(capacity, m_Count);
    for (size_t i = 0; i < copied; ++i)
        destination[i] = m_Buffer[(m_Start + i) % m_Buffer.size()];
    m_Start = (m_Start + copied) % m_Buffer.size();
    m_Count -= copied;
    if (copied > 0)
    {
        m_Room.notify_all();
        return ReadStatus::Bytes;
    }
    if (m_OutputClosed)
        return ReadStatus::AtEnd;
    m_OnReadable = onReadable;
    return ReadStatus::WouldWait;
}

void BoundStreamPair::CloseInput()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_InputClosed = true;
    m_OnReadable = nullptr;
    m_Room.notify_all();
}
