#pragma once
// One processor yield hint for spin loops: tells the core (and a hyper-thread sibling) that this
// thread is busy-waiting, without giving up the time slice through a system call.

inline void SpinWaitHint()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield" ::: "memory");
#else
    __asm__ __volatile__("" ::: "memory");
#endif
}
