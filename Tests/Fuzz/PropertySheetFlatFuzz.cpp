// A property sheet's flat form as the threaded device's command stream carries it, from any bytes:
// ReadFlat refuses a block whose boundaries, names or value offsets do not fit and then leaves the
// sheet empty; a block it takes reads back every value inside the block and writes out the same
// bytes again.
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    ShaderPropertySheet sheet(kMemShader);
    if (!sheet.ReadFlat(block.data(), block.size()))
    {
        FUZZ_CHECK(sheet.GetPropertyCount() == 0);
        return 0;
    }
    FUZZ_CHECK(sheet.GetFlatSize() == block.size());
    const uint8_t* valuesEnd = sheet.GetValues() + sheet.GetValueBytes();
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
    {
        const ShaderPropertyKind kind = static_cast<ShaderPropertyKind>(k);
        for (int32_t i = sheet.GetKindStart(kind); i < sheet.GetKindEnd(kind); ++i)
        {
            const size_t bytes = static_cast<size_t>(ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(i))) *
                                 ShaderPropertySheet::GetElementSize(kind);
            FUZZ_CHECK(sheet.GetValueData(i) + bytes <= valuesEnd);
        }
    }
    std::vector<uint8_t> written(sheet.GetFlatSize());
    sheet.WriteFlat(written.data());
    FUZZ_CHECK(written == block);
    sheet.ComputeHash();
    return 0;
}
