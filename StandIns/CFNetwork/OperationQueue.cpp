#include "StandIns/CFNetwork/OperationQueue.h"

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Ready.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.push_back(std::move(operation));
    if (m_Idle >= m_Pending.size())
        m_Ready.notify_one();
    else
        m_Threads.emplace_back(&OperationQueue::RunWorker, this);
}

void OperationQueue::RunWorker()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        ++m_Idle;
        m_Ready.wait(lock, [&] { return m_Stopping || !m_Pending.empty(); });
        --m_Idle;
        if (m_Pending.empty())
            return; // stopping, nothing left
        std::function<void()> operation = std::move(m_Pending.front());
        m_Pending.pop_front();
        lock.unlock();
        operation();
        lock.lock();
    }
}
