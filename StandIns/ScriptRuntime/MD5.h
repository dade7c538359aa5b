#pragma once
// System.Security.Cryptography.MD5 (RFC 1321), the abstract algorithm with its Create, and
// MD5CryptoServiceProvider, the platform's provider, over Mbed TLS's MD5 (libmbedcrypto). One thread
// at a time.
#include "StandIns/ScriptRuntime/HashAlgorithm.h"

#include <cstdint>

namespace System::Security::Cryptography
{
class MD5 : public HashAlgorithm
{
    SCRIPT_CLASS(MD5, HashAlgorithm)

public:
    void Ctor();
    // A new provider (the platform's MD5).
    static ScriptRuntime::Ref<MD5> Create();
};

class MD5CryptoServiceProvider final : public MD5
{
    SCRIPT_CLASS(MD5CryptoServiceProvider, MD5)

public:
    ~MD5CryptoServiceProvider() override;
    void Ctor();
    void Initialize() override;
    void HashCore(ScriptRuntime::Ref<Array<uint8_t>> array, int32_t ibStart, int32_t cbSize) override;
    ScriptRuntime::Ref<Array<uint8_t>> HashFinal() override;

private:
    // The Mbed TLS context, kept opaque so its header stays in the .cpp.
    alignas(8) unsigned char m_Context[96] = {};
    bool m_Started = false;
};
} // namespace System::Security::Cryptography
