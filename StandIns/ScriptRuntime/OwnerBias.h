#pragma once
// Owner-biased reference counts. Almost every count change happens on the main thread, on objects the
// main thread made; an atomic read-modify-write costs far more than the call it guards (a component
// lookup, a property read). So one thread, the bias owner (the thread that initialises the runtime),
// counts the objects it allocates in their prefix's ownerCount with plain loads and stores, while
// kObjectOwnerBiased is set. Every other thread uses the shared atomic refCount. The rules that keep
// this sound are at ClaimOwnerBias.
#include <cstdint>

namespace System
{
class Object;
}

namespace ScriptRuntime
{
// The rules that keep the bias sound:
// - While an object is biased, all its counts are in ownerCount and refCount is 0; only the owner
//   writes ownerCount. Objects other threads allocate are never biased.
// - Before any other thread touches the counts of a biased object it gives the bias up (Unbias): it
//   sets kObjectUnbiasing, clears kObjectOwnerBiased, then runs a process-wide memory barrier
//   (membarrier) that orders every instruction the owner ran before it; then it swaps ownerCount for a
//   mark and adds what it held to refCount, and clears kObjectUnbiasing. Threads that meet
//   kObjectUnbiasing wait until it is clear, so nobody counts on refCount before the owner's counts
//   arrived there. An object is unbiased once and for good.
// - The owner checks the bias flag again after each plain store. The barrier splits its work in two:
//   a store made before it is in the value the other thread swapped out; a store made after it is
//   followed by a check that sees the flag cleared, and SettleOwnerCount finds out (by swapping the
//   mark back) whether its store missed the move and then applies its change to refCount.
// - The owner never lowers ownerCount to 0: releasing its last count hands that count to its
//   deferred list unchanged, and the drain first unbiases the object (no barrier needed on the owner
//   itself) and then decides on refCount as for every other object. The cycle collector and weak
//   handles likewise unbias an object before they decide it is dead.
// - Without the barrier (older kernels) no object is ever biased and every count is atomic.
//
// Makes the calling thread the bias owner when the platform supports the barrier and no thread was
// made owner before (at most one per process, for its whole life). Initialize calls it.
bool ClaimOwnerBias();
// Whether the calling thread counts the objects it allocates with plain stores.
bool IsBiasOwnerThread();
// Whether the object's counts are currently kept by the bias owner.
bool IsOwnerBiased(const System::Object* object);

namespace Detail
{
// Starts a new object's counts with the one count the allocation holds: biased to the calling thread
// when it is the bias owner.
void InitializeObjectCounts(void* prefix);
} // namespace Detail
} // namespace ScriptRuntime
