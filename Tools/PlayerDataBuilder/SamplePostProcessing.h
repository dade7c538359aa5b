#pragma once
// The level camera's post-processing for the data builder's "-post-processing" option: the camera
// behaviour with a profile asset of ours, colour grading on with its default settings but no tonemapper
// ("identity", whose baked table is the identity), or the same with saturation 0 ("grey"). Needs the
// script runtime with the post-processing module. Main thread.
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"
#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include <string>
#include <vector>

class GameObject;
class Object;
class ResourceManager;

namespace SamplePostProcessingProfiles
{
// The profile's name in the sample's resources.
constexpr const char* kProfileName = "Sample Grading";

// Adds the behaviour to the camera and returns its profile's native object (adopted by objects, for the
// resources file to hold); null for SamplePostProcessing::None, which adds nothing, and for
// WithoutProfile, which adds the behaviour alone.
Object* AddTo(GameObject& camera, SamplePostProcessing kind, MadeObjects& objects);

// The dithering effect's 64 noise textures (32 x 32, alpha only, uniform noise from a generator seeded by
// the texture's index, so every build writes the same texels), listed in the resources under the paths
// the effect loads; returns them for the resources file to hold.
std::vector<Object*> AddDitheringNoise(MadeObjects& objects, ResourceManager& resources);

// The eye adaptation's histogram compute shader, its kernel checked, listed in the resources under the
// path the effect loads; null with the checker's message when the kernel is refused.
Object* AddEyeHistogram(MadeObjects& objects, ResourceManager& resources, std::string* error);
} // namespace SamplePostProcessingProfiles
