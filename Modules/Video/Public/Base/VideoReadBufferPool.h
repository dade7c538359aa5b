#pragma once
// The process's pool of read buffers the media loader hands to the media framework without a copy:
// eight size classes of 128 KiB × 2^k, each a spin-locked queue of {buffer, age in ticks}, newest at
// the back; one atomic count of pooled buffers; a one-second timer on the low-priority global queue,
// alive while buffers are pooled, that ages them and frees the old ones (about ten seconds when a
// class holds few, sooner when it holds many). Buffers come back from whatever thread releases the
// framework's data objects. Every function is callable from any thread.
#include <cstddef>
#include <cstdint>

namespace VideoReadBufferPool
{
constexpr uint32_t kClassCount = 8;
constexpr uint64_t kSmallestBuffer = 131072;
constexpr uint64_t kLargestBuffer = kSmallestBuffer << (kClassCount - 1);
constexpr int32_t kMaxAgeOfFew = 10;

// 0 for up to 128 KiB (0 included), else ceil(log2(n)) − 17; requests stay at or below 16 MiB.
uint32_t SizeClassOf(uint64_t byteCount);
uint64_t BufferSizeOfClass(uint32_t sizeClass);

// The newest pooled buffer of the request's class, else a new one of the class's full size
// (16-byte aligned, video label).
void* AcquireReadBuffer(uint64_t byteCount);
// Pools the buffer in the class of byteCount (the count it was acquired for) at age 0.
void ReleaseReadBuffer(void* buffer, uint64_t byteCount);
// One tick of the trim timer: frees the entries older than their threshold, ages the rest, and
// stops the timer when nothing is pooled.
void TrimReadBuffers();

// The number of pooled buffers in all classes, and in one.
int64_t GetPooledCount();
uint32_t GetPooledCountOfClass(uint32_t sizeClass);
// The age of the class's entry at index (0 oldest); -1 past the end.
int32_t GetAgeOfEntry(uint32_t sizeClass, uint32_t index);
bool IsTrimTimerRunning();
// Frees every pooled buffer and stops the timer (tests start from an empty pool).
void FreeAllForTests();
// Tests that count ticks themselves keep the timer from adding its own.
void AllowTrimTimerForTests(bool allowed);
} // namespace VideoReadBufferPool

// The read chunk from a video track's estimated data rate and nominal frame rate: the power of two
// nearest the data of one frame, at least 128 KiB and at most 16 MiB.
uint64_t ComputeVideoReadChunkSize(double dataRate, double frameRate);
