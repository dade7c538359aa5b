#pragma once
// What every block of particle settings shares (the main settings, each module, each burst): it is
// destroyed through this face, which releases the curves and gradients it made, and Reset restores
// every setting to its default.
class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
    virtual void Reset() = 0;

protected:
    IParticleSystemProperties() = default;
    IParticleSystemProperties(const IParticleSystemProperties&) = default;
    IParticleSystemProperties& operator=(const IParticleSystemProperties&) = default;
};
