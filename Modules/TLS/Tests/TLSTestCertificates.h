#pragma once
// Certificates and keys made in the test with Mbed TLS's writer, for the TLS module's tests: keys
// (EC P-256, or RSA of a given size), certificates signed by an issuer with a chosen digest and
// validity, and legacy encrypted PEM keys. Threads: any; each object belongs to one.
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md.h>
#include <mbedtls/pk.h>

#include <cstdint>
#include <string>
#include <vector>

using TestDer = std::vector<uint8_t>;

class TestRandom
{
public:
    TestRandom();
    ~TestRandom();
    TestRandom(const TestRandom&) = delete;
    TestRandom& operator=(const TestRandom&) = delete;
    mbedtls_ctr_drbg_context* Get() { return &m_Generator; }

private:
    mbedtls_entropy_context m_Entropy;
    mbedtls_ctr_drbg_context m_Generator;
};

class TestKey
{
public:
    // rsaBits 0: an EC P-256 key.
    explicit TestKey(TestRandom& random, unsigned rsaBits = 0);
    ~TestKey();
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;
    mbedtls_pk_context* Get() { return &m_Key; }
    std::string Pem();
    TestDer Der();

private:
    mbedtls_pk_context m_Key;
};

struct TestCertificateOptions
{
    bool authority = false;
    mbedtls_md_type_t digest = MBEDTLS_MD_SHA256;
    const char* notBefore = "20200101000000";
    const char* notAfter = "20991231235959";
};

// The certificate of subjectKey named subject, signed by issuerKey as issuer.
TestDer WriteTestCertificate(TestRandom& random, TestKey& subjectKey, const std::string& subject, TestKey& issuerKey,
                             const std::string& issuer, const TestCertificateOptions& options = {});
std::string TestDerToPem(const TestDer& der, const char* label = "CERTIFICATE");
// A key's DER in the legacy encrypted PEM form (AES-128-CBC, key = MD5(password, salt)).
std::string EncryptTestKeyPem(const TestDer& keyDer, const std::string& password, const char* label = "EC PRIVATE KEY");
