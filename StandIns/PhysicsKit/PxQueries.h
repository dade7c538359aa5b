#pragma once
// Scene queries: what a ray cast, sweep or overlap over a scene asks (query flags, filter data, the
// host's filter callback) and how its hits come back (a hit callback with a closest "block" hit and a
// buffer of "touch" hits handed over in batches). Hits reach the callback in the scene's own order
// (broad-phase order, then the actor's shapes in order), not by distance. Main thread, between steps.
#include "StandIns/PhysicsKit/PxPhysics.h"

namespace physx
{
struct PxQueryFlag
{
    enum Enum : PxU16
    {
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3,
        eANY_HIT = 1 << 4,
        eNO_BLOCK = 1 << 5,
    };
};
using PxQueryFlags = PxFlags<PxQueryFlag::Enum, PxU16>;

// What a filter makes of a shape or hit: dropped, kept among the touches, or a blocking hit that
// ends the query at its distance.
struct PxQueryHitType
{
    enum Enum
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

struct PxQueryFilterData
{
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& filterData, PxQueryFlags queryFlags) : data(filterData), flags(queryFlags) {}
    explicit PxQueryFilterData(PxQueryFlags queryFlags) : flags(queryFlags) {}
    PxFilterData data;
    PxQueryFlags flags = PxQueryFlags(static_cast<PxU16>(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC));
};

// The host's say on each shape (preFilter, with ePREFILTER) and each hit (postFilter, with ePOSTFILTER).
// Without a callback every shape blocks.
class PxQueryFilterCallback
{
public:
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() = default;
};

// Where a query's hits go. The closest blocking hit lands in block (hasBlock); touches fill the
// touches buffer, which is handed to processTouches whenever it is full and once at the end; a false
// answer ends the query. Touches farther than the block are dropped. finalizeQuery ends every query.
template <class Hit> class PxHitCallback
{
public:
    PxHitCallback(Hit* touchBuffer, PxU32 touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    virtual ~PxHitCallback() = default;
    virtual bool processTouches(const Hit* buffer, PxU32 nbHits) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    Hit block;
    bool hasBlock = false;
    Hit* touches;
    PxU32 maxNbTouches;
    PxU32 nbTouches = 0;
};

// Keeps the block hit and the touches that fit its buffer (none by default); stops when full.
template <class Hit> class PxHitBuffer : public PxHitCallback<Hit>
{
public:
    explicit PxHitBuffer(Hit* touchBuffer = nullptr, PxU32 touchCapacity = 0)
        : PxHitCallback<Hit>(touchBuffer, touchCapacity)
    {
    }
    bool processTouches(const Hit*, PxU32) override { return false; }
};

using PxRaycastCallback = PxHitCallback<PxRaycastHit>;
using PxSweepCallback = PxHitCallback<PxSweepHit>;
using PxOverlapCallback = PxHitCallback<PxOverlapHit>;
using PxRaycastBuffer = PxHitBuffer<PxRaycastHit>;
using PxSweepBuffer = PxHitBuffer<PxSweepHit>;
using PxOverlapBuffer = PxHitBuffer<PxOverlapHit>;

// Left for the kit's query cache; queries here take none.
struct PxQueryCache
{
};
} // namespace physx
