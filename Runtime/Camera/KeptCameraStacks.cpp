/*
 * Hands back the last grouping of the cameras until the revision or the settings differ; the list
 * itself is not compared, so a changed list alone goes unnoticed unless the revision moves too.
 */
#include "Runtime/Camera/KeptCameraStacks.h"

#include "Runtime/Camera/Camera.h"

KeptCameraStacks::KeptCameraStacks() : m_Stacks(kMemRenderer) {}

const dynamic_array<CameraStack>& KeptCameraStacks::Get(const dynamic_array<int32_t>& cameras)
{
    const uint32_t revision = Camera::GetStackInputsRevision();
    const CameraStackSettings settings = CameraStackSettings::Current();
    m_Rebuilt = !m_Kept || revision != m_Revision || !(settings == m_Settings);
    if (m_Rebuilt)
    {
        FindCameraStacks(cameras, m_Stacks);
        m_Revision = revision;
        m_Settings = settings;
        m_Kept = true;
    }
    return m_Stacks;
}
