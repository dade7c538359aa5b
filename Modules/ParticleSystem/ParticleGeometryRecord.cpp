/*
 * Fills a record from an optional system; without one, only the state and counter are written and
 * the other fields keep their values.
 */
#include "Modules/ParticleSystem/ParticleGeometryRecord.h"

void PrepareGeometryRecord(ParticleGeometryRecord& record, const ParticleSystemGeometrySource* system)
{
    if (system != nullptr)
    {
        record.state = system->state;
        record.systemIndex = system->identifier & kParticleGeometryIndexMask;
        record.particleData = system->particleData;
    }
    else
        record.state = nullptr;
    record.counter = 0;
}
