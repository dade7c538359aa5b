#pragma once
// Stands in for the platform's operation queue as the URL session uses it: operations run in the
// order added, each on a thread of the queue's own, as many at once as are waiting (an operation may
// block for as long as it likes, as a body writer does). Threads are made on demand, kept idle for
// the next operation, and end with the queue. Left out: dependencies, priorities, cancellation of
// queued operations, a maximum concurrency.
//
// Threads: AddOperation from any thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class OperationQueue
{
public:
    explicit OperationQueue(std::string name) : m_Name(std::move(name)) {}
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    const std::string& GetName() const { return m_Name; }

private:
    void RunWorker();

    std::string m_Name;
    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<std::function<void()>> m_Pending; // guarded by m_Mutex
    std::vector<std::thread> m_Threads;          // guarded by m_Mutex
    size_t m_Idle = 0;                           // guarded by m_Mutex
    bool m_Stopping = false;                     // guarded by m_Mutex
};
