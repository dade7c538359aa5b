#pragma once
// The audio script tests' one environment, set up before any test.
#include <string>
#include <vector>

namespace AudioScriptTests
{
// Every binding name the start-up registration handed to the script runtime, in the order it did.
const std::vector<std::string>& RegisteredBindingNames();
} // namespace AudioScriptTests
