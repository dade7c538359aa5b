#pragma once
// The pieces the stack's shader texts are written from, shared by the files that write them: a
// uniform's declaration, a pass's whole text over the full-screen quad's vertex stage, a pass's keyword
// variants, and the command-buffer effects' passes.
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"

#include <string>
#include <vector>

namespace PostProcessing::Shaders::Parts
{
std::string Uniform(const char* type, const char* name);
// Both stages, the keywords defined after the version line, the fragment stage's body given.
std::string Text(const std::vector<std::string>& keywords, const std::string& fragmentBody);
// Every keyword combination the pass is drawn with, the plain one first.
PassVariants Variants(const std::vector<std::vector<std::string>>& keywordSets, const std::string& body);

std::vector<PassVariants> FogPasses();
std::vector<PassVariants> DebugViewsPasses();
std::vector<PassVariants> OcclusionPasses();
std::vector<PassVariants> MotionBlurPasses();
std::vector<PassVariants> ReflectionPasses();
} // namespace PostProcessing::Shaders::Parts
