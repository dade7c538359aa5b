#include "Modules/Audio/Public/AudioSourceSpatialTable.h"

AudioSourceSpatialTable::Measured AudioSourceSpatialTable::Measure(const Frame& frame, const Settings& settings,
                                                                   const Gathered& gathered)
{
    Measured out;
    out.velocity = gathered.hasBodyVelocity ? gathered.bodyVelocity
                                            : (gathered.position - gathered.previousPosition) * frame.invDeltaTime;
    if (frame.hasListener)
    {
        out.relativePosition = gathered.position - frame.listenerPosition;
        out.relativeVelocity = out.velocity - frame.listenerVelocity;
        out.distance = Magnitude(out.relativePosition);
    }
    out.attenuation =
        Rolloff(settings.rolloffMode, settings.minDistance, settings.maxDistance, out.distance, frame.rolloffScale);
    // The distance is this magnitude; without a listener the relative position is a unit vector.
    const float r = frame.hasListener ? out.distance : 1.0f;
    const float radialSpeed = r > 0 ? Dot(out.relativeVelocity, out.relativePosition) / r : 0.0f;
    out.dopplerShift = std::max(
        (kSpeedOfSound - frame.dopplerFactor * gathered.previousDopplerLevel * radialSpeed) / kSpeedOfSound,
        kMinDopplerPitch);
    return out;
}

void AudioSourceSpatialTable::Resize(size_t rows)
{
    m_Owners.resize_initialized(rows, nullptr);
    m_GatheredPass.resize_initialized(rows, 0u);
    m_Taken.resize_initialized(rows, uint8_t{1});
    for (auto* column : {&m_MinDistance, &m_MaxDistance, &m_DopplerLevel, &m_PreviousDopplerLevel, &m_Distance,
                         &m_Attenuation, &m_DopplerShift})
        column->resize_initialized(rows, 0.0f);
    for (auto* column : {&m_RolloffMode, &m_Priority})
        column->resize_initialized(rows, 0);
    for (auto* column : {&m_Mute, &m_HasBodyVelocity})
        column->resize_initialized(rows, uint8_t{0});
    for (auto* column : {&m_Position, &m_PreviousPosition, &m_BodyVelocity, &m_Velocity, &m_RelativePosition,
                         &m_RelativeVelocity})
        column->resize_initialized(rows, Vector3f(0, 0, 0));
}

uint32_t AudioSourceSpatialTable::AddRow(const void* owner, const Settings& settings)
{
    uint32_t row;
    if (!m_FreeRows.empty())
    {
        row = m_FreeRows.back();
        m_FreeRows.pop_back();
    }
    else
    {
        row = static_cast<uint32_t>(m_Owners.size());
        Resize(m_Owners.size() + 1);
    }
    m_Owners[row] = owner;
    m_GatheredPass[row] = 0;
    m_Taken[row] = 1;
    SetSettings(row, settings);
    return row;
}

void AudioSourceSpatialTable::RemoveRow(uint32_t row)
{
    if (row >= m_Owners.size() || m_Owners[row] == nullptr)
        return;
    m_Owners[row] = nullptr;
    m_GatheredPass[row] = 0;
    m_Taken[row] = 1;
    m_FreeRows.push_back(row);
    for (size_t i = 0; i < m_GatheredRows.size(); ++i)
        if (m_GatheredRows[i] == row)
        {
            m_GatheredRows.erase(m_GatheredRows.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
}

void AudioSourceSpatialTable::SetSettings(uint32_t row, const Settings& settings)
{
    m_MinDistance[row] = settings.minDistance;
    m_MaxDistance[row] = settings.maxDistance;
    m_RolloffMode[row] = settings.rolloffMode;
    m_DopplerLevel[row] = settings.dopplerLevel;
    m_Mute[row] = settings.mute ? 1 : 0;
    m_Priority[row] = settings.priority;
}

AudioSourceSpatialTable::Settings AudioSourceSpatialTable::GetSettings(uint32_t row) const
{
    Settings settings;
    settings.minDistance = m_MinDistance[row];
    settings.maxDistance = m_MaxDistance[row];
    settings.rolloffMode = m_RolloffMode[row];
    settings.dopplerLevel = m_DopplerLevel[row];
    settings.mute = m_Mute[row] != 0;
    settings.priority = m_Priority[row];
    return settings;
}

bool AudioSourceSpatialTable::HoldsSettings(uint32_t row, const Settings& settings) const
{
    return m_MinDistance[row] == settings.minDistance && m_MaxDistance[row] == settings.maxDistance &&
           m_RolloffMode[row] == settings.rolloffMode && m_DopplerLevel[row] == settings.dopplerLevel &&
           (m_Mute[row] != 0) == settings.mute && m_Priority[row] == settings.priority;
}

void AudioSourceSpatialTable::BeginPass(const Frame& frame)
{
    m_Frame = frame;
    m_Pass += (m_Pass & 1u) != 0 ? 2u : 1u;
    m_LastPass = m_Pass;
    m_GatheredRows.clear();
}

void AudioSourceSpatialTable::Gather(uint32_t row, const Gathered& gathered)
{
    m_Position[row] = gathered.position;
    m_PreviousPosition[row] = gathered.previousPosition;
    m_HasBodyVelocity[row] = gathered.hasBodyVelocity ? 1 : 0;
    m_BodyVelocity[row] = gathered.bodyVelocity;
    m_PreviousDopplerLevel[row] = gathered.previousDopplerLevel;
    m_GatheredPass[row] = m_Pass;
    m_Taken[row] = 1;
    m_GatheredRows.push_back(row);
}

void AudioSourceSpatialTable::MeasureGathered()
{
    const Frame frame = m_Frame;
    for (const uint32_t row : m_GatheredRows)
    {
        Settings settings;
        settings.minDistance = m_MinDistance[row];
        settings.maxDistance = m_MaxDistance[row];
        settings.rolloffMode = m_RolloffMode[row];
        Gathered gathered;
        gathered.position = m_Position[row];
        gathered.previousPosition = m_PreviousPosition[row];
        gathered.hasBodyVelocity = m_HasBodyVelocity[row] != 0;
        gathered.bodyVelocity = m_BodyVelocity[row];
        gathered.previousDopplerLevel = m_PreviousDopplerLevel[row];
        const Measured out = Measure(frame, settings, gathered);
        m_Velocity[row] = out.velocity;
        m_RelativePosition[row] = out.relativePosition;
        m_RelativeVelocity[row] = out.relativeVelocity;
        m_Distance[row] = out.distance;
        m_Attenuation[row] = out.attenuation;
        m_DopplerShift[row] = out.dopplerShift;
        m_Taken[row] = 0;
    }
}

void AudioSourceSpatialTable::EndPass()
{
    if ((m_Pass & 1u) != 0)
        m_Pass += 1;
    for (const uint32_t row : m_GatheredRows)
        m_Taken[row] = 1;
    m_GatheredRows.clear();
}

bool AudioSourceSpatialTable::TakeMeasured(uint32_t row, Measured& measured)
{
    if (row >= m_Owners.size() || m_Taken[row] != 0 || m_GatheredPass[row] != m_Pass)
        return false;
    m_Taken[row] = 1;
    measured = GetMeasured(row);
    return true;
}

void AudioSourceSpatialTable::Store(uint32_t row, const Gathered& gathered, const Measured& measured)
{
    m_Position[row] = gathered.position;
    m_PreviousPosition[row] = gathered.previousPosition;
    m_HasBodyVelocity[row] = gathered.hasBodyVelocity ? 1 : 0;
    m_BodyVelocity[row] = gathered.bodyVelocity;
    m_PreviousDopplerLevel[row] = gathered.previousDopplerLevel;
    m_Velocity[row] = measured.velocity;
    m_RelativePosition[row] = measured.relativePosition;
    m_RelativeVelocity[row] = measured.relativeVelocity;
    m_Distance[row] = measured.distance;
    m_Attenuation[row] = measured.attenuation;
    m_DopplerShift[row] = measured.dopplerShift;
}

AudioSourceSpatialTable::Gathered AudioSourceSpatialTable::GetGathered(uint32_t row) const
{
    Gathered gathered;
    gathered.position = m_Position[row];
    gathered.previousPosition = m_PreviousPosition[row];
    gathered.hasBodyVelocity = m_HasBodyVelocity[row] != 0;
    gathered.bodyVelocity = m_BodyVelocity[row];
    gathered.previousDopplerLevel = m_PreviousDopplerLevel[row];
    return gathered;
}

AudioSourceSpatialTable::Measured AudioSourceSpatialTable::GetMeasured(uint32_t row) const
{
    Measured measured;
    measured.velocity = m_Velocity[row];
    measured.relativePosition = m_RelativePosition[row];
    measured.relativeVelocity = m_RelativeVelocity[row];
    measured.distance = m_Distance[row];
    measured.attenuation = m_Attenuation[row];
    measured.dopplerShift = m_DopplerShift[row];
    return measured;
}
