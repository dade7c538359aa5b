#pragma once
// The engine's wind service: the list of wind zones and the wind they make on a box, as a force with
// its pulse for particles and as a direction-weighted vector for trees. A runtime static created at
// start that publishes itself in the wind-manager slot; at exit it unlinks every zone still listed.
// No wind-zone component exists in this player, so the list stays empty. Main thread.
#include "Runtime/BaseClasses/IWindManager.h"

class WindManager final : public IWindManager
{
public:
    // Seconds since the level loaded, the time the pulse runs on.
    using TimeSource = float (*)();
    static float TimeSinceLevelLoad();

    explicit WindManager(TimeSource time = &TimeSinceLevelLoad);
    ~WindManager() override;
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    Vector4f ComputeWindForce(const WindBounds& bounds) const override;
    Vector3f ComputeWindVector(const WindBounds& bounds, int32_t mode) const override;
    ZoneList& GetWindZoneList() override { return m_Zones; }
    ZoneNode* GetWindZoneNode(GameObject& gameObject) override;
    // The listed zones, in list order.
    size_t GetSourceCount() const override;
    WindSource* GetSource(size_t index) const override;

private:
    ZoneList m_Zones;
    TimeSource m_Time;
};

// The zone's direction at the box and its attenuation; false when the zone does not reach the box.
bool ComputeWindZoneDirection(const WindSource& zone, const WindBounds& bounds, Vector3f& direction,
                              float& attenuation);

WindManager& GetWindManagerStatic();
void RegisterWindStatics();
