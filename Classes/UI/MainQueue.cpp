/*
 * Keeps posted blocks in one mutex-guarded list, which RunMainQueue takes over whole and then runs
 * without holding the lock.
 */
#include "Classes/UI/MainQueue.h"

#include <mutex>
#include <utility>
#include <vector>

namespace MainQueueCpp
{
std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<std::function<void()>>& Blocks()
{
    static std::vector<std::function<void()>> blocks; // guarded by Mutex()
    return blocks;
}
} // namespace MainQueueCpp

void PostToMainQueue(std::function<void()> block)
{
    std::lock_guard<std::mutex> lock(MainQueueCpp::Mutex());
    MainQueueCpp::Blocks().push_back(std::move(block));
}

size_t RunMainQueue()
{
    std::vector<std::function<void()>> turn;
    {
        std::lock_guard<std::mutex> lock(MainQueueCpp::Mutex());
        // The swap fixes this turn's set and empties the shared list. Calling blocks under the
        // lock would deadlock one that posts another.
        turn.swap(MainQueueCpp::Blocks());
    }
    for (std::function<void()>& block : turn)
        block();
    return turn.size();
}

size_t GetMainQueueCount()
{
    std::lock_guard<std::mutex> lock(MainQueueCpp::Mutex());
    return MainQueueCpp::Blocks().size();
}
