#pragma once
// The data files of scenes that tests load through the preload manager, made in a folder of the test's:
// the build's scene list in the build settings ("Assets/Scenes/<name>.quarn"), "level<n>" with root game
// objects of the given names (a child "<name>.Child" under each) and "sharedassets<n>.assets", whose
// preload data names one asset, "Shared<n>", and the bundles the scene depends on; both files are reached
// through path remaps of the persistent manager, which must be running. Main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace TestSceneFiles
{
// Installs build settings listing the scenes in that order.
void SetBuildScenes(const std::vector<std::string>& names);
// Destroys the build settings SetBuildScenes installed (nothing when there are none).
void RemoveBuildScenes();
// False when a file could not be written.
bool WriteScene(const std::string& folder, int32_t index, const std::vector<std::string>& roots,
                const std::vector<std::string>& bundleDependencies = {});
} // namespace TestSceneFiles
