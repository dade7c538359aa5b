/*
 * Adds up what the listed wind zones do to a box, by walking a linked list that other code fills
 * through GetWindZoneList. Both sums take each zone's direction from ComputeWindZoneDirection and
 * skip a zone it rejects; only the force also applies pulse, distance falloff and turbulence. The
 * manager puts itself in the wind-manager slot when constructed, and callers that hold the static
 * reach the same list. Lookups by object or by index walk that list from the front.
 */
#include "Modules/Wind/WindManager.h"

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cmath>
#include <numbers>

namespace WindManagerCpp
{
constinit RuntimeStatic<WindManager, RuntimeStaticCreation::AtStartup> s_WindManager(kMemWind);
} // namespace WindManagerCpp

bool ComputeWindZoneDirection(const WindSource& zone, const WindBounds& bounds, Vector3f& direction,
                              float& attenuation)
{
    const Matrix4x4f matrix = zone.GetMatrix();
    if (zone.GetMode() == WindZoneMode::kDirectional)
    {
        // Column 2 is the zone's local z axis in world space. Normalising removes the transform's
        // scale, and the position plays no part, so a directional zone reaches every box at full
        // strength.
        const Vector4f forward = matrix.GetColumn(2);
        direction = Normalize(Vector3f(forward.x, forward.y, forward.z));
        attenuation = 1.0f;
        return true;
    }
    const Vector3f position = matrix.GetPosition();
    const float radius = zone.GetRadius();
    // The falloff is quadratic: with radius 10, a box centre 5 away gives 1 - 25/100 = 0.75, and
    // one 10 away gives 0.
    attenuation = 1.0f - SqrMagnitude(bounds.center - position) / (radius * radius);
    // Written as a negated test so that NaN is rejected too, which is what a zero radius with the
    // box centre exactly on the zone produces (0/0).
    if (!(attenuation > 0.0f))
        return false;
    // The box's upper half catches the wind.
    const Vector3f target(bounds.center.x, bounds.center.y + bounds.extents.y * 0.5f, bounds.center.z);
    direction = Normalize(target - position);
    return true;
}

float WindManager::TimeSinceLevelLoad()
{
    // The script binding's value: single precision; no time manager, no time.
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? static_cast<float>(time->GetTimeSinceSceneLoad()) : 0.0f;
}

WindManager::WindManager(TimeSource time) : m_Time(time)
{
    SetWindManager(this);
}

WindManager::~WindManager()
{
    // Another manager may have taken the slot since, and its entry must survive this destructor.
    if (GetWindManager() == this)
        SetWindManager(nullptr);
    m_Zones.Clear();
}

Vector4f WindManager::ComputeWindForce(const WindBounds& bounds) const
{
    Vector4f sum(0.0f);
    if (m_Zones.IsEmpty())
        return sum;
    const float time = m_Time();
    for (const ZoneNode* node = m_Zones.Front(); node != nullptr; node = m_Zones.Next(*node))
    {
        const WindSource& zone = *node->GetData();
        Vector3f direction;
        float attenuation;
        if (!ComputeWindZoneDirection(zone, bounds, direction, attenuation))
            continue;
        // Position shifts the phase, so boxes 10 units apart along x are one radian out of step
        // and don't sway together. At frequency 1 the fastest cosine repeats every 2 seconds.
        const float phase = bounds.center.x * 0.1f + bounds.center.z * 0.1f +
                            time * std::numbers::pi_v<float> * zone.GetPulseFrequency();
        // Three cosines lie within -3 to 3 and 0.333 scales that to about -1 to 1, so a pulse
        // magnitude of 0.5 swings the factor between about 0.5 and 1.5.
        float pulse =
            zone.GetPulseMagnitude() * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f +
            1.0f;
        if (zone.GetMode() != WindZoneMode::kDirectional)
            pulse *= attenuation;
        const Vector3f force = direction * (zone.GetMainStrength() * pulse);
        sum.x += force.x;
        sum.y += force.y;
        sum.z += force.z;
        // Turbulence follows the pulse and the falloff but not the main strength.
        sum.w += pulse * zone.GetTurbulence();
    }
    return sum;
}

Vector3f WindManager::ComputeWindVector(const WindBounds& bounds, int32_t mode) const
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (const ZoneNode* node = m_Zones.Front(); node != nullptr; node = m_Zones.Next(*node))
    {
        const WindSource& zone = *node->GetData();
        if (zone.GetMode() != mode)
            continue;
        Vector3f direction;
        float attenuation;
        // The attenuation only decides here whether the zone counts; the strength is added
        // unscaled and without a pulse.
        if (ComputeWindZoneDirection(zone, bounds, direction, attenuation))
            sum = sum + direction * zone.GetMainStrength();
    }
    return sum;
}

IWindManager::ZoneNode* WindManager::GetWindZoneNode(GameObject& gameObject)
{
    for (ZoneNode* node = m_Zones.Front(); node != nullptr; node = m_Zones.Next(*node))
        if (node->GetData() != nullptr && node->GetData()->GetGameObject() == &gameObject)
            return node;
    return nullptr;
}

size_t WindManager::GetSourceCount() const
{
    return m_Zones.Count();
}

WindSource* WindManager::GetSource(size_t index) const
{
    // The index counts down to 0 as the walk advances and is tested before each decrement, so it
    // can't wrap. An index past the end runs off the list and gives null.
    for (const ZoneNode* node = m_Zones.Front(); node != nullptr; node = m_Zones.Next(*node), --index)
        if (index == 0)
            return node->GetData();
    return nullptr;
}

WindManager& GetWindManagerStatic()
{
    return *WindManagerCpp::s_WindManager;
}

void RegisterWindStatics()
{
    WindManagerCpp::s_WindManager.SetAllocationNames("Wind", "WindManager");
    WindManagerCpp::s_WindManager.Register();
}
