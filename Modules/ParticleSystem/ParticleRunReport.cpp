/*
 * Counts and hashes the particle systems of loaded scenes in the order of their hierarchy paths.
 * Systems are collected with their path, sorted, then visited one by one, the hash so far seeding
 * the next system's hash. The totals go into a plain struct, which a separate function turns into
 * one line of text.
 */
#include "Modules/ParticleSystem/ParticleRunReport.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ParticleRunReportCpp
{
// "root/child/.../object" by names; ties between equal paths keep the instance order the search gave.
std::string PathOf(Transform& transform)
{
    // Filled from the object up to its root, so the names are joined in reverse below.
    std::vector<const char*> names;
    for (Transform* at = &transform; at != nullptr; at = at->GetParent())
        names.push_back(at->GetGameObject().GetName());
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
    {
        if (!path.empty())
            path += '/';
        path += *name;
    }
    return path;
}
} // namespace ParticleRunReportCpp

ParticleRunReport MakeParticleRunReport()
{
    using namespace ParticleRunReportCpp;
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(ParticleSystem::GetTypeStatic(), found, true);
    std::vector<std::pair<std::string, ParticleSystem*>> inScenes;
    for (Object* object : found)
    {
        ParticleSystem& system = static_cast<ParticleSystem&>(*object);
        GameObject* gameObject = system.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        // Assets (a bundle's prefabs) and objects made while no scene was active belong to no scene; a scene still
        // loading has not woken its objects.
        QuarnScene* scene = transform != nullptr ? transform->GetScene() : nullptr;
        if (scene == nullptr || !scene->IsLoaded())
            continue;
        inScenes.emplace_back(PathOf(*transform), &system);
    }
    // Only the paths are compared, not the pointers, whose order may differ from run to run.
    std::stable_sort(inScenes.begin(), inScenes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ParticleRunReport report;
    report.hash = ParticleSystemParticles::kHashBasis;
    for (const auto& [path, system] : inScenes)
    {
        // Must come before the reads below: a pending job could still change the particle count
        // and the buffers being hashed.
        system->SyncJobs(false);
        ++report.systems;
        if (system->IsPlaying())
            ++report.playing;
        report.alive += system->GetParticleCount();
        report.hash = system->GetParticles().HashChannels(report.hash);
    }
    return report;
}

core::string FormatParticleRunReport(const ParticleRunReport& report)
{
    // The cast makes the hash match the ll in the format where uint64_t is unsigned long.
    return Format("Particles: %zu systems (%zu playing), %zu alive, hash %016llx", report.systems, report.playing,
                  report.alive, static_cast<unsigned long long>(report.hash));
}
