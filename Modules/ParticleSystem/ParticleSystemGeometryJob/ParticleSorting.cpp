/*
 * Builds the draw order of one renderer's particles and supplies the introsort behind it.
 * SortParticles writes an index and a float key per particle into the scratch buffer, then hands
 * the range to SortDescending or SortAscending; ribbon records enter through SortRibbonRecords.
 * All three share the Introsort template and differ in record type and comparison. Draw keys are
 * compared by their bits, so the sign of a key matters to the order. The sort is not stable:
 * records with equal keys may change places.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleSorting.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Matrix3x3f.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace
{
constexpr ptrdiff_t kInsertionSortLimit = 31;
constexpr ptrdiff_t kNintherLimit = 64;
constexpr float kScaleCorrection = 1.0019569f;

uint32_t KeyBits(const ParticleDrawPair& pair)
{
    return std::bit_cast<uint32_t>(pair.key);
}

// One introsort over records whose order is `before(a, b)`: a goes before b.
template <class Record, class Before> class Introsort
{
public:
    explicit Introsort(Before before) : m_Before(before) {}

    void Sort(Record* first, Record* end, int64_t budget)
    {
        ptrdiff_t n = end - first;
        while (n > kInsertionSortLimit && budget >= 1)
        {
            const ptrdiff_t pivot = Partition(first, n);
            Record* right = first + pivot + 1;
            const ptrdiff_t leftCount = pivot;
            const ptrdiff_t rightCount = n - pivot - 1;
            // Only the shorter side is recursed into while the loop carries on with the longer
            // one, so the stack depth stays within log2 of n.
            if (leftCount < rightCount)
            {
                Sort(first, first + leftCount, leftCount);
                first = right;
                n = rightCount;
            }
            else
            {
                Sort(right, right + rightCount, rightCount);
                n = leftCount;
            }
            // The budget shrinks to about three quarters per partition: 100 goes to 75, 55, 40 and
            // so on and reaches 0 after 13 partitions. A range still longer than 31 then goes to
            // HeapSort, which keeps bad pivots from costing quadratic time.
            budget = budget / 2 + budget / 4;
        }
        if (n > kInsertionSortLimit)
            HeapSort(first, n);
        else if (n >= 2)
            InsertionSort(first, n);
    }

private:
    ptrdiff_t Median(Record* a, ptrdiff_t i, ptrdiff_t j, ptrdiff_t k) const
    {
        // The middle of three by the order.
        if (m_Before(a[i], a[j]))
        {
            if (m_Before(a[j], a[k]))
                return j;
            return m_Before(a[i], a[k]) ? k : i;
        }
        if (m_Before(a[i], a[k]))
            return i;
        return m_Before(a[j], a[k]) ? k : j;
    }

    ptrdiff_t Partition(Record* a, ptrdiff_t n)
    {
        const ptrdiff_t last = n - 1;
        const ptrdiff_t m = last / 2;
        ptrdiff_t pivot;
        // With n = 81, last is 80 and s is 10: the medians of records 0, 10, 20, of 30, 40, 50 and
        // of 60, 70, 80 are taken, and the pivot is their median.
        if (last > kNintherLimit)
        {
            const ptrdiff_t s = last / 8;
            const ptrdiff_t m1 = Median(a, 0, s, 2 * s);
            const ptrdiff_t m2 = Median(a, m - s, m, m + s);
            const ptrdiff_t m3 = Median(a, last - 2 * s, last - s, last);
            pivot = Median(a, m1, m2, m3);
        }
        else
        {
            pivot = Median(a, 0, m, last);
        }
        std::swap(a[pivot], a[last]);
        const Record p = a[last];
        ptrdiff_t i = 0;
        ptrdiff_t j = last - 1;
        for (;;)
        {
            // Both scans stop at a record equal to the pivot, so a run of equal keys is split near
            // the middle instead of falling to one side. The j > 0 test keeps the second scan in
            // range when every record goes after the pivot.
            while (i < last && m_Before(a[i], p))
                ++i;
            while (j > 0 && m_Before(p, a[j]))
                --j;
            if (i >= j)
                break;
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
        // a[i] does not go before the pivot here, so it may move to the end while the pivot takes
        // its final place.
        std::swap(a[i], a[last]);
        return i;
    }

    void SiftDown(Record* a, ptrdiff_t root, ptrdiff_t n)
    {
        for (;;)
        {
            ptrdiff_t child = 2 * root + 1;
            if (child >= n)
                return;
            // The heap's top is the record that goes last.
            if (child + 1 < n && m_Before(a[child], a[child + 1]))
                ++child;
            if (!m_Before(a[root], a[child]))
                return;
            std::swap(a[root], a[child]);
            root = child;
        }
    }

    void HeapSort(Record* a, ptrdiff_t n)
    {
        // Only records with an index below n / 2 have children, so the heap is built from there
        // back to the root.
        for (ptrdiff_t i = n / 2; i-- > 0;)
            SiftDown(a, i, n);
        for (ptrdiff_t end = n - 1; end > 0; --end)
        {
            std::swap(a[0], a[end]);
            SiftDown(a, 0, end);
        }
    }

    void InsertionSort(Record* a, ptrdiff_t n)
    {
        for (ptrdiff_t i = 1; i < n; ++i)
        {
            const Record value = a[i];
            ptrdiff_t j = i;
            while (j > 0 && m_Before(value, a[j - 1]))
            {
                a[j] = a[j - 1];
                --j;
            }
            a[j] = value;
        }
    }

    Before m_Before;
};

// Among negative floats a larger magnitude has larger bits: -4.0 is 0xC0800000 and -1.0 is
// 0xBF800000, so -4.0 comes first here.
struct Descending
{
    bool operator()(const ParticleDrawPair& a, const ParticleDrawPair& b) const { return KeyBits(a) > KeyBits(b); }
};
struct Ascending
{
    bool operator()(const ParticleDrawPair& a, const ParticleDrawPair& b) const { return KeyBits(a) < KeyBits(b); }
};
// The group sits in the high word and outranks the key, so records of one group end up side by
// side.
struct RibbonDescending
{
    bool operator()(const ParticleRibbonRecord& a, const ParticleRibbonRecord& b) const { return a.value > b.value; }
};

// The inverse of the 3x3 part M = R * Mp3, its columns scaled to unit mean length first.
Matrix3x3f InverseOfViewParticleMatrix(const Matrix3x3f& m)
{
    float sum = 0.0f;
    for (int c = 0; c < 3; ++c)
        sum += SqrMagnitude(m.GetColumn(c));
    const float s2 = sum * 0.33333299f;
    Matrix3x3f scaled = m;
    float k = 0.0f;
    // For columns near zero k stays 0, the inversion fails and the zero matrix is returned.
    if (!(s2 < 1e-30f))
        k = ReciprocalSqrtEstimate(s2) * kScaleCorrection;
    for (int i = 0; i < 9; ++i)
        scaled[i] = m[i] * k;
    Matrix3x3f inverse = scaled;
    if (!inverse.Invert())
    {
        for (int i = 0; i < 9; ++i)
            inverse[i] = 0.0f;
    }
    // The inverse of k * m is the inverse of m divided by k, so one more factor k restores it. The
    // error of the square root estimate cancels because the same k is used both times.
    for (int i = 0; i < 9; ++i)
        inverse[i] *= k;
    return inverse;
}
} // namespace

void SortDescending(ParticleDrawPair* first, ParticleDrawPair* end, int64_t budget)
{
    Introsort<ParticleDrawPair, Descending>(Descending{}).Sort(first, end, budget);
}

void SortAscending(ParticleDrawPair* first, ParticleDrawPair* end, int64_t budget)
{
    Introsort<ParticleDrawPair, Ascending>(Ascending{}).Sort(first, end, budget);
}

void SortRibbonRecords(ParticleRibbonRecord* first, ParticleRibbonRecord* end, int64_t budget)
{
    Introsort<ParticleRibbonRecord, RibbonDescending>(RibbonDescending{}).Sort(first, end, budget);
}

void SortParticles(const ParticleRenderParams& params, const ParticleSystemParticles& particles, ParticleSortMode mode,
                   ParticleJobScratch& scratch)
{
    const size_t count = particles.Count();
    if (mode == ParticleSortMode::None || scratch.drawOrder == nullptr || count == 0)
        return;
    ParticleDrawPair* order = scratch.drawOrder;
    if (mode == ParticleSortMode::ByDistance)
    {
        // The camera in simulation space: c = -M^-1 T with M = R Mp3 and T = R t(Mp) + t(view).
        const Matrix3x3f& r = params.viewRotation;
        Matrix3x3f m;
        for (int c = 0; c < 3; ++c)
        {
            const Vector3f axis = params.particleToWorld.GetAxis(c);
            m.SetColumn(c, r.MultiplyVector3(axis));
        }
        const Vector3f t = r.MultiplyVector3(params.particleToWorld.GetPosition()) + params.worldToCamera.GetPosition();
        const Matrix3x3f inverse = InverseOfViewParticleMatrix(m);
        const Vector3f camera = -inverse.MultiplyVector3(t);
        if (params.Has(ParticleRenderFlags::kOrthographic))
        {
            Vector3f axis(inverse.Get(2, 0), inverse.Get(2, 1), inverse.Get(2, 2));
            const float length2 = SqrMagnitude(axis);
            axis = length2 > 1e-30f ? axis * ReciprocalSqrtNewton(length2) : Vector3f(0.0f, 0.0f, 0.0f);
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
                // The clamp keeps the key below zero and its sign bit set, so the bit order still
                // puts the most negative key first.
                order[i] = {static_cast<uint32_t>(i), std::min(params.nearClip + Dot(axis, p - camera), -1e-6f)};
            }
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
                // A particle at distance 2 gets -4 and one at distance 1 gets -1, so
                // SortDescending draws the farther one first.
                order[i] = {static_cast<uint32_t>(i), -SqrMagnitude(p - camera)};
            }
        }
    }
    else
    {
        // A hundred times the remaining life: age 25 with an inverse lifetime of 0.5 gives 75 /
        // 0.5 = 150. Ages past 100 give 0, not a negative key, whose bits would sort as large.
        for (size_t i = 0; i < count; ++i)
            order[i] = {static_cast<uint32_t>(i),
                        std::max(100.0f - particles.age[i], 0.0f) / particles.invStartLifetime[i]};
    }
    const int64_t budget = static_cast<int64_t>(count);
    if (mode == ParticleSortMode::YoungestInFront)
        SortAscending(order, order + count, budget);
    else
        SortDescending(order, order + count, budget);
    // With 6 particles entries 6 and 7 copy entry 5, so drawOrder needs room for the rounded
    // count. The early return for zero particles keeps count - 1 valid.
    for (size_t i = count; i < RoundUpParticles(count, 4); ++i)
        order[i] = order[count - 1];
}
