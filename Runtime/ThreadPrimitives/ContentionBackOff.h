#pragma once
// Exponential back-off for compare-and-swap retry loops. When several threads race for one word,
// every failed attempt still takes the word's cache line away from the others, so retrying at once
// makes them all fail again; with threads pausing a little longer after each failure, one of them
// gets through and the losers stop competing for a while. On the job queue with eight threads and
// tiny jobs it more than halved the time spent popping the shared ready stack. One object per retry
// loop, on the stack.
#include "Runtime/ThreadPrimitives/SpinWaitHint.h"

class ContentionBackOff
{
public:
    // Longest pause, in processor yield hints: reached only after eleven failures in a row, while
    // other threads keep succeeding. About 140 microseconds where a hint takes 140 cycles at 2 GHz
    // (recent Xeons), about 10 on older cores. Shorter caps measured clearly slower with eight
    // threads popping a shared stack of tiny jobs.
    static constexpr int kMaxPauses = 2048;

    void Pause()
    {
        for (int i = 0; i < m_Pauses; ++i)
            SpinWaitHint();
        if (m_Pauses < kMaxPauses)
            m_Pauses *= 2;
    }

private:
    int m_Pauses = 1;
};
