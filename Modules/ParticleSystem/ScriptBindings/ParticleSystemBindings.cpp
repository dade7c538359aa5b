// The natives of the script class QuarnEngine.ParticleSystem that this module has: the reset of the
// pre-mapped geometry buffer pools.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/PreMappedBufferPools.h"

namespace ParticleSystemBindings
{
// Main thread: the pools belong to the graphics device's frame.
void ResetPreMappedBufferMemory()
{
    ::ResetPreMappedBufferMemory();
}
} // namespace ParticleSystemBindings
