#pragma once
// Incremental MD5 in the class library's hash-algorithm framework: ComputeHash, TransformBlock and
// TransformFinalBlock of the base feed HashCore and end in HashFinal. One thread at a time.
#include "StandIns/ScriptRuntime/HashAlgorithm.h"

#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class Md5Algorithm : public System::Security::Cryptography::HashAlgorithm
{
    SCRIPT_CLASS(Md5Algorithm, System::Security::Cryptography::HashAlgorithm)

public:
    void Ctor();
    void Initialize() override;
    // Null raises ArgumentNullException, a range outside the array ArgumentOutOfRangeException.
    void HashCore(Ref<System::Array<uint8_t>> array, int32_t start, int32_t count) override;
    Ref<System::Array<uint8_t>> HashFinal() override;

    Ref<System::Array<uint8_t>> buffer;  // the partial block still to compress
    Ref<System::Array<uint32_t>> state;  // the running MD5 state
    int64_t totalLength = 0;             // bytes taken in
    int32_t bufferCount = 0;             // bytes held in buffer, 0 to 63
};
} // namespace Ostrevan
