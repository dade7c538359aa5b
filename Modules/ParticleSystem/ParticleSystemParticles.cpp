/*
 * Stores the particle channels and carries out emission into them. One private visitor lists the
 * arrays in use; reserving, resizing, copying and hashing go through it, so those arrays keep one
 * length. A switch sets its flag and at once brings its channel to the buffer's capacity and
 * length. Emission takes two calls: ReserveForEmission opens a block, the caller writes particles
 * from firstIndex, and PlaceEmittedParticles closes the gap and deals with the cap. Between the
 * two, the length also covers slots that hold no particle.
 */
#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/LabelAllocator.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

struct ParticleBitChannel::Bits
{
    explicit Bits(MemLabelId label) : bits(LabelAllocator<uint64_t>(label)) {}
    boost::dynamic_bitset<uint64_t, LabelAllocator<uint64_t>> bits;
};

ParticleBitChannel::ParticleBitChannel(MemLabelId label) : m_Label(label) {}

ParticleBitChannel::~ParticleBitChannel()
{
    Free();
}

// A second call restarts the set: resize gives false only to the bits it adds, so without the
// clear a bit set earlier would survive.
void ParticleBitChannel::Allocate(size_t count)
{
    if (m_Bits == nullptr)
        m_Bits = QUARN_NEW_ARGS(Bits, m_Label, m_Label);
    m_Bits->bits.clear();
    m_Bits->bits.resize(count, false);
}

void ParticleBitChannel::Free()
{
    if (m_Bits != nullptr)
        QUARN_DELETE(m_Bits, m_Label);
    m_Bits = nullptr;
}

// Does nothing while no set is allocated, so the buffer can pass on each length change without
// asking whether the channel is in use.
void ParticleBitChannel::Resize(size_t count)
{
    if (m_Bits != nullptr)
        m_Bits->bits.resize(count, false);
}

void ParticleBitChannel::Reserve(size_t count)
{
    if (m_Bits != nullptr)
        m_Bits->bits.reserve(count);
}

void ParticleBitChannel::ClearAll()
{
    if (m_Bits != nullptr)
        m_Bits->bits.reset();
}

size_t ParticleBitChannel::Size() const
{
    return m_Bits != nullptr ? m_Bits->bits.size() : 0;
}

// An unallocated channel or an index past the end reads as false. The range check comes first
// because dynamic_bitset's test requires an index below its size.
bool ParticleBitChannel::Get(size_t index) const
{
    return m_Bits != nullptr && index < m_Bits->bits.size() && m_Bits->bits.test(index);
}

void ParticleBitChannel::Set(size_t index, bool value)
{
    if (m_Bits != nullptr && index < m_Bits->bits.size())
        m_Bits->bits.set(index, value);
}

namespace ParticleSystemParticlesCpp
{
// Capacity is matched here because Reserve looks at position[0] alone and returns early when that
// is large enough: a channel switched on with less room would not be caught up there.
template <class T> void Switch(dynamic_array<T>& array, size_t capacity, size_t count, const T& value)
{
    array.reserve(capacity, true);
    array.resize(count, value);
}

template <class T> void SwitchUnset(dynamic_array<T>& array, size_t capacity, size_t count)
{
    array.reserve(capacity, true);
    array.resize_uninitialized(count);
}

// Only the channels whose switch is on, and the components of rotation and sizes in use.
template <class Visit> void ForEachTriple(dynamic_array<float> (&triple)[3], bool on, Visit& visit)
{
    if (!on)
        return;
    for (dynamic_array<float>& array : triple)
        visit(array);
}

// Components past the count in use are skipped and keep their old length, which is why the 3D
// switches size them again when turned on.
template <class Visit> void ForEachComponent(dynamic_array<float> (&triple)[3], int components, Visit& visit)
{
    for (int i = 0; i < components; ++i)
        visit(triple[i]);
}

constexpr double kMaxEstimate = 1e15;

// NaN and negative values count as 0.
double NonNegative(float value)
{
    return value > 0.0f ? static_cast<double>(value) : 0.0;
}

} // namespace ParticleSystemParticlesCpp

ParticleSystemParticles::ParticleSystemParticles(MemLabelId label)
    : position{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      velocity{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      animatedVelocity{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      initialVelocity{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      axisOfRotation{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      rotation{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      angularVelocity{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      startSize{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      currentSize{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      velocityScale(label), color(label), randomSeed(label), age(label),
      invStartLifetime(label), emitAccumulator{dynamic_array<float>(label), dynamic_array<float>(label)},
      noise0{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      noise1{dynamic_array<float>(label), dynamic_array<float>(label), dynamic_array<float>(label)},
      trailData(label), customData{{dynamic_array<float>(label), dynamic_array<float>(label),
                                    dynamic_array<float>(label), dynamic_array<float>(label)},
                                   {dynamic_array<float>(label), dynamic_array<float>(label),
                                    dynamic_array<float>(label), dynamic_array<float>(label)}},
      meshIndex(label), lightFlags(label), triggerInside(label), trails(label),
      collisionEvents(label), triggerEvents{dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label),
                                            dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label)},
      m_Label(label)
{
}

// The one list of array channels: a channel missing here would not grow, shrink, copy or hash with
// the others. Visitors take auto& because the element types differ. The order is part of the
// HashChannels result, so moving a line changes the hashes. Bit channels and trails are not
// visited; callers treat them on their own.
template <class Visit> void ParticleSystemParticles::ForEachPresentArray(Visit visit)
{
    using namespace ParticleSystemParticlesCpp;
    ForEachTriple(position, true, visit);
    ForEachTriple(velocity, true, visit);
    ForEachTriple(animatedVelocity, true, visit);
    ForEachTriple(initialVelocity, usesInitialVelocity, visit);
    ForEachTriple(axisOfRotation, usesAxisOfRotation, visit);
    ForEachComponent(rotation, RotationComponents(), visit);
    if (usesAngularVelocity)
        ForEachComponent(angularVelocity, RotationComponents(), visit);
    ForEachComponent(startSize, SizeComponents(), visit);
    if (usesCurrentSize)
        ForEachComponent(currentSize, SizeComponents(), visit);
    if (usesVelocityScale)
        visit(velocityScale);
    visit(color);
    visit(randomSeed);
    visit(age);
    visit(invStartLifetime);
    for (int i = 0; i < emitAccumulatorCount; ++i)
        visit(emitAccumulator[i]);
    ForEachTriple(noise0, usesNoise0, visit);
    ForEachTriple(noise1, usesNoise1, visit);
    if (usesTrailData)
        visit(trailData);
    for (int stream = 0; stream < 2; ++stream)
        if (usesCustomData[stream])
            for (dynamic_array<float>& array : customData[stream])
                visit(array);
    if (usesMeshIndex)
        visit(meshIndex);
}

void ParticleSystemParticles::Reserve(size_t count)
{
    if (Capacity() >= count)
        return;
    ForEachPresentArray([count](auto& array) { array.reserve(count, true); });
    lightFlags.Reserve(count);
    triggerInside.Reserve(count);
    if (usesTrails)
        trails.Resize(count, ParticleTrails::kKeepRingSize);
}

// New bits in the two bit channels are 0, while new array values are unset. Trails grow when too
// small but are not cut down with a shorter count.
void ParticleSystemParticles::Resize(size_t count)
{
    ForEachPresentArray([count](auto& array) { array.resize_uninitialized(count); });
    lightFlags.Resize(count);
    triggerInside.Resize(count);
    if (usesTrails && trails.GetParticleCapacity() < count)
        trails.Resize(count, ParticleTrails::kKeepRingSize);
}

void ParticleSystemParticles::CopyParticle(size_t dst, size_t src)
{
    ForEachPresentArray([dst, src](auto& array) { array[dst] = array[src]; });
    if (lightFlags.IsAllocated())
        lightFlags.Set(dst, lightFlags.Get(src));
    if (usesTrails)
        trails.CopyParticle(dst, src);
}

// Angular velocity has as many components as rotation, so if it is already on it gets its second
// and third here. If it is switched on later, EnableAngularVelocity reads the new component count,
// so either order works.
void ParticleSystemParticles::EnableRotation3D()
{
    if (usesRotation3D)
        return;
    usesRotation3D = true;
    for (int i = 1; i < 3; ++i)
    {
        ParticleSystemParticlesCpp::SwitchUnset(rotation[i], Capacity(), Count());
        if (usesAngularVelocity)
            ParticleSystemParticlesCpp::SwitchUnset(angularVelocity[i], Capacity(), Count());
    }
}

// Copies x into the other two axes, so a particle of size 2 becomes 2, 2, 2 and stays uniform.
void ParticleSystemParticles::EnableSize3D()
{
    if (usesSize3D)
        return;
    usesSize3D = true;
    for (int i = 1; i < 3; ++i)
    {
        startSize[i].reserve(Capacity(), true);
        startSize[i].assign(startSize[0].begin(), startSize[0].end());
        if (usesCurrentSize)
        {
            currentSize[i].reserve(Capacity(), true);
            currentSize[i].assign(currentSize[0].begin(), currentSize[0].end());
        }
    }
}

void ParticleSystemParticles::EnableAngularVelocity()
{
    if (usesAngularVelocity)
        return;
    usesAngularVelocity = true;
    for (int i = 0; i < RotationComponents(); ++i)
        ParticleSystemParticlesCpp::SwitchUnset(angularVelocity[i], Capacity(), Count());
}

void ParticleSystemParticles::EnableCurrentSize()
{
    if (usesCurrentSize)
        return;
    usesCurrentSize = true;
    for (int i = 0; i < SizeComponents(); ++i)
        ParticleSystemParticlesCpp::SwitchUnset(currentSize[i], Capacity(), Count());
}

void ParticleSystemParticles::EnableInitialVelocity()
{
    if (usesInitialVelocity)
        return;
    usesInitialVelocity = true;
    for (dynamic_array<float>& array : initialVelocity)
        ParticleSystemParticlesCpp::SwitchUnset(array, Capacity(), Count());
}

void ParticleSystemParticles::EnableAxisOfRotation()
{
    if (usesAxisOfRotation)
        return;
    usesAxisOfRotation = true;
    const float axis[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        ParticleSystemParticlesCpp::Switch(axisOfRotation[i], Capacity(), Count(), axis[i]);
}

void ParticleSystemParticles::EnableNoise0()
{
    if (usesNoise0)
        return;
    usesNoise0 = true;
    for (dynamic_array<float>& array : noise0)
        ParticleSystemParticlesCpp::SwitchUnset(array, Capacity(), Count());
}

void ParticleSystemParticles::EnableNoise1()
{
    if (usesNoise1)
        return;
    usesNoise1 = true;
    for (dynamic_array<float>& array : noise1)
        ParticleSystemParticlesCpp::SwitchUnset(array, Capacity(), Count());
}

void ParticleSystemParticles::EnableVelocityScale()
{
    if (usesVelocityScale)
        return;
    usesVelocityScale = true;
    ParticleSystemParticlesCpp::Switch(velocityScale, Capacity(), Count(), kDefaultVelocityScale);
}

void ParticleSystemParticles::EnableTrails()
{
    if (usesTrails)
        return;
    usesTrails = true;
    trails.Resize(Capacity(), ParticleTrails::kKeepRingSize);
    // Trails can be switched off and on again, so whatever the live particles' trails held before
    // is cleared. The smaller of the two counts keeps the index inside the trail storage.
    for (size_t i = 0; i < std::min(Count(), trails.GetParticleCapacity()); ++i)
        trails.ClearParticle(i);
}

void ParticleSystemParticles::EnableLights()
{
    if (usesLights)
        return;
    usesLights = true;
    lightFlags.Allocate(Count());
    lightFlags.Reserve(Capacity());
}

void ParticleSystemParticles::EnableCustomData(int stream)
{
    if (stream < 0 || stream > 1 || usesCustomData[stream])
        return;
    usesCustomData[stream] = true;
    for (dynamic_array<float>& array : customData[stream])
        ParticleSystemParticlesCpp::SwitchUnset(array, Capacity(), Count());
}

void ParticleSystemParticles::EnableTrailData()
{
    if (usesTrailData)
        return;
    usesTrailData = true;
    ParticleSystemParticlesCpp::Switch(trailData, Capacity(), Count(), 0u);
}

void ParticleSystemParticles::EnableMeshIndex()
{
    if (usesMeshIndex)
        return;
    usesMeshIndex = true;
    ParticleSystemParticlesCpp::Switch(meshIndex, Capacity(), Count(), kNoMeshIndex);
}

// From a count of 0, a request for 5 is cut to 2 and sizes both arrays; a later request for 1
// changes nothing. The count is raised last because the loop starts from the old one.
void ParticleSystemParticles::SetEmitAccumulatorCount(int n)
{
    n = std::min(n, 2);
    for (int i = emitAccumulatorCount; i < n; ++i)
        ParticleSystemParticlesCpp::SwitchUnset(emitAccumulator[i], Capacity(), Count());
    emitAccumulatorCount = std::max(emitAccumulatorCount, n);
}

// Differs from the Enable switches: turning it on again sets all bits back to 0, since Allocate
// restarts the set.
void ParticleSystemParticles::SetTriggerInside(bool on)
{
    usesTrigger = on;
    if (on)
    {
        triggerInside.Allocate(Count());
        triggerInside.Reserve(Capacity());
    }
    else
        triggerInside.Free();
}

void ParticleSystemParticles::PrepareForScript()
{
    EnableAxisOfRotation();
    SetEmitAccumulatorCount(2);
}

void ParticleSystemParticles::Clear()
{
    Resize(0);
    collisionEvents.clear();
    for (dynamic_array<uint32_t>& list : triggerEvents)
        list.clear();
    triggerInside.ClearAll();
}

// Array lengths are not mixed in and a channel that is off adds nothing, so an empty buffer
// returns the hash it was given. Values go in as raw bytes: 0.0 and -0.0 compare equal yet hash
// differently.
uint64_t ParticleSystemParticles::HashChannels(uint64_t hash) const
{
    auto mix = [&hash](const void* data, size_t bytes) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i)
        {
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    };
    // The visit only reads.
    const_cast<ParticleSystemParticles&>(*this).ForEachPresentArray(
        [&mix](const auto& array) { mix(array.data(), array.size() * sizeof(array[0])); });
    return hash;
}

void ParticleSystemParticles::SetCollisionEventRecording(bool on)
{
    m_RecordsCollisionEvents = on;
    if (!on)
        collisionEvents.clear();
}

void SortCollisionEvents(dynamic_array<ParticleCollisionEvent>& events)
{
    std::sort(events.begin(), events.end(),
              [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
              { return a.secondInstanceID < b.secondInstanceID; });
}

// With a lifetime of 2 and rates adding up to 10, the base is 20. Bursts of 30, 20 and 40 at times
// 0, 1 and 3 give windows of 50 (time 3 is too late for the first), 60 and 40, so the result is 20
// + 60 = 80.
size_t EstimateMaxParticles(float maxStartLifetime, const ParticleSystemEmissionData& emission)
{
    using namespace ParticleSystemParticlesCpp;
    const double lifetime = NonNegative(maxStartLifetime);
    const double rates =
        NonNegative(MaxCurveValue(emission.rateOverTime)) + NonNegative(MaxCurveValue(emission.rateOverDistance));
    // Either factor 0 gives none, even against an infinite other (whose product would be NaN).
    const double base = lifetime > 0.0 && rates > 0.0 ? std::ceil(lifetime * rates) : 0.0;
    double burstWindow = 0.0;
    const int bursts = std::clamp(emission.burstCount, 0, ParticleSystemEmissionData::kMaxBursts);
    for (int first = 0; first < bursts; ++first)
    {
        double sum = 0.0;
        for (int i = first; i < bursts; ++i)
        {
            // Written as a negated <= so that a NaN time difference leaves the burst out. The
            // window's first burst counts without the test.
            if (i > first && !(emission.bursts[i].time - emission.bursts[first].time <= lifetime))
                continue;
            sum += NonNegative(MaxCurveValue(emission.bursts[i].countCurve));
        }
        burstWindow = std::max(burstWindow, sum);
    }
    // Stored curves have no upper bound: what no buffer could hold saturates.
    const double total = base + burstWindow;
    // The test precedes the cast because converting infinity, or a double too large for size_t, is
    // undefined.
    return total >= kMaxEstimate ? size_t(kMaxEstimate) : static_cast<size_t>(total);
}

// Rounding comes after the caps, so the result can exceed them: an estimate of 80 with
// maxParticles 50 gives 64 without a ring buffer and 96 with one, and the 50,000 cap itself
// becomes 50,016.
size_t ReservedParticleCount(size_t estimate, size_t maxParticles, ParticleSystemRingBufferMode ringBuffer)
{
    size_t count = std::min(estimate, kMaxReservedParticles);
    if (ringBuffer == ParticleSystemRingBufferMode::Disabled)
        count = std::min(count, maxParticles);
    return RoundUpParticles(count, ParticleSystemParticles::kCapacityGranule);
}

// For 10 old particles, 7 requested and a cap of 15 without a ring buffer, firstIndex is 12,
// target 15, count 5, the length 20 and the capacity at least 32. With a ring buffer count stays
// 7, because the cap is dealt with after the particles are written.
ParticleEmissionBlock ReserveForEmission(ParticleSystemParticles& particles, size_t requested, size_t maxParticles,
                                         ParticleSystemRingBufferMode ringBuffer)
{
    constexpr size_t kBlock = ParticleSystemParticles::kBlockGranule;
    ParticleEmissionBlock block;
    block.oldCount = particles.Count();
    block.firstIndex = RoundUpParticles(block.oldCount, kBlock);
    size_t target = block.oldCount + requested;
    if (ringBuffer == ParticleSystemRingBufferMode::Disabled)
    {
        // At the cap, count stays 0 and the buffer is untouched. firstIndex may then lie past the
        // end, so nothing may be written there.
        if (block.oldCount >= maxParticles)
            return block;
        target = std::min(maxParticles, target);
    }
    block.count = std::min(target - block.oldCount, requested);
    const size_t length = RoundUpParticles(block.firstIndex + block.count, kBlock);
    particles.Reserve(RoundUpParticles(length, ParticleSystemParticles::kCapacityGranule));
    particles.Resize(length);
    return block;
}

// Expects the block of the ReserveForEmission call just before, with no length change in between,
// and emitted no larger than block.count. In PauseUntilReplaced mode replaced must hold a
// callable, as calling an empty std::function throws.
void PlaceEmittedParticles(ParticleSystemParticles& particles, const ParticleEmissionBlock& block, size_t emitted,
                           size_t maxParticles, ParticleSystemRingBufferMode ringBuffer, int32_t& ringBufferIndex,
                           const std::function<void(size_t)>& replaced)
{
    const size_t a = block.oldCount;
    const size_t gap = block.firstIndex - a;
    if (gap != 0)
    {
        // The last emitted particles fill the slots between the old end and the block.
        const size_t moved = std::min(emitted, gap);
        // With 10 old particles and 5 written at 12 to 16, those at 15 and 16 move into 10 and 11,
        // so 10 to 14 are filled. Moving the tail takes at most 3 copies instead of shifting the
        // whole block, but the new particles do not keep their order.
        for (size_t k = 0; k < moved; ++k)
            particles.CopyParticle(a + k, block.firstIndex + emitted - moved + k);
    }
    particles.Resize(a + emitted);
    const size_t count = particles.Count();
    if (ringBuffer == ParticleSystemRingBufferMode::Disabled || count <= maxParticles)
        return;
    const size_t m = maxParticles;
    // The cap may have shrunk below the ring index since the last emission.
    if (m > 0)
        ringBufferIndex = ringBufferIndex < 0 ? 0 : static_cast<int32_t>(static_cast<size_t>(ringBufferIndex) % m);
    if (ringBuffer == ParticleSystemRingBufferMode::PauseUntilReplaced)
    {
        // No slot is left to keep a particle in, so each one, new ones included, is reported and
        // dropped.
        if (m == 0)
        {
            for (size_t i = 0; i < count; ++i)
                replaced(i);
            ringBufferIndex = 0;
            particles.Resize(0);
            return;
        }
        // With m 4, ring index 3 and 6 particles, particle 4 goes to slot 3 and particle 5 to slot
        // 0, leaving the index at 1. replaced runs before the copy, since afterwards the slot
        // holds the new particle.
        for (size_t i = m; i < count; ++i)
        {
            const size_t slot = static_cast<size_t>(ringBufferIndex);
            replaced(slot);
            particles.CopyParticle(slot, i);
            ringBufferIndex = static_cast<int32_t>((slot + 1) % m);
        }
        particles.Resize(m);
        return;
    }
    // Returns before the modulo below, which would divide by 0; the particles all stay in the
    // buffer.
    if (m == 0)
    {
        ringBufferIndex = 0;
        return;
    }
    // Each new particle swaps places with the one at the ring index through one scratch slot; the
    // displaced old particles live on past the cap and die there.
    const size_t scratch = count;
    particles.Reserve(RoundUpParticles(count + 1, ParticleSystemParticles::kCapacityGranule));
    particles.Resize(count + 1);
    // Starts at a, so only new particles are swapped in. With a 4, m 4, index 3 and count 6,
    // particles 4 and 5 land in slots 3 and 0, and the old ones from there end up at 4 and 5.
    for (size_t j = a; j < count; ++j)
    {
        const size_t slot = static_cast<size_t>(ringBufferIndex);
        if (slot != j)
        {
            particles.CopyParticle(scratch, slot);
            particles.CopyParticle(slot, j);
            particles.CopyParticle(j, scratch);
        }
        ringBufferIndex = static_cast<int32_t>((slot + 1) % m);
    }
    // Takes the scratch slot off again; its leftover copy would otherwise count as a live
    // particle.
    particles.Resize(count);
}
