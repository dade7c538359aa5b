// The application's embedded provisioning profile as the install-mode question reads it: binary
// bytes around a property list. Whatever the bytes, the answer is one of the four install modes
// and the same on a second reading.
//
// Input: the profile's bytes.
#include "Tests/Fuzz/FuzzSupport.h"

#include "PlatformDependent/PlatformServices/BundleInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const int32_t mode = InstallModeFromProfile(bytes, size);
    FUZZ_CHECK(mode >= 1 && mode <= 4);
    FUZZ_CHECK(InstallModeFromProfile(bytes, size) == mode);
    return 0;
}
