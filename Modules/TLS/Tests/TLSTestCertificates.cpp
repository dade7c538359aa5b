/*
 * Builds keys, certificates and PEM text at run time with Mbed TLS. A seeded TestRandom has to
 * come first, since key generation and certificate signing both draw from it. TestKey objects then
 * feed WriteTestCertificate, whose DER result can go on to TestDerToPem, while a key's DER can go
 * to EncryptTestKeyPem. Library status codes passed to Check, and DER writes that return no
 * length, surface as std::runtime_error. The serial counter is the only process-wide state here.
 */
#include "Modules/TLS/Tests/TLSTestCertificates.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/md5.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace TLSTestCertificatesCpp
{
void Check(int result, const char* what)
{
    if (result != 0)
        throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}
// Atomic because tests may write certificates from several threads; each call takes the next
// number, so two certificates of one run do not share an issuer and serial pair.
std::atomic<int> s_Serial{1};
} // namespace TLSTestCertificatesCpp

using TLSTestCertificatesCpp::Check;

TestRandom::TestRandom()
{
    mbedtls_entropy_init(&m_Entropy);
    mbedtls_ctr_drbg_init(&m_Generator);
    Check(mbedtls_ctr_drbg_seed(&m_Generator, mbedtls_entropy_func, &m_Entropy, nullptr, 0), "seeding");
}

TestRandom::~TestRandom()
{
    mbedtls_ctr_drbg_free(&m_Generator);
    mbedtls_entropy_free(&m_Entropy);
}

TestKey::TestKey(TestRandom& random, unsigned rsaBits)
{
    mbedtls_pk_init(&m_Key);
    if (rsaBits == 0)
    {
        Check(mbedtls_pk_setup(&m_Key, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)), "key set-up");
        // Generation fills the EC context inside m_Key, which exists only after mbedtls_pk_setup
        // has chosen the key type.
        Check(
            mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(m_Key), mbedtls_ctr_drbg_random, random.Get()),
            "EC key");
        return;
    }
    Check(mbedtls_pk_setup(&m_Key, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)), "key set-up");
    Check(mbedtls_rsa_gen_key(mbedtls_pk_rsa(m_Key), mbedtls_ctr_drbg_random, random.Get(), rsaBits, 65537), "RSA key");
}

TestKey::~TestKey()
{
    mbedtls_pk_free(&m_Key);
}

std::string TestKey::Pem()
{
    // The PEM writer ends its text with a null byte, which is what lets the return line build the
    // string without a length.
    unsigned char buffer[8192] = {};
    Check(mbedtls_pk_write_key_pem(&m_Key, buffer, sizeof(buffer)), "key writing");
    return std::string(reinterpret_cast<const char*>(buffer));
}

TestDer TestKey::Der()
{
    unsigned char buffer[8192];
    const int length = mbedtls_pk_write_key_der(&m_Key, buffer, sizeof(buffer));
    if (length <= 0)
        throw std::runtime_error("test key: writing failed");
    // Mbed TLS writes DER backwards from the end of the buffer, so the data is the last length
    // bytes: with length 121 it starts at offset 8192 - 121 = 8071.
    return TestDer(buffer + sizeof(buffer) - length, buffer + sizeof(buffer));
}

TestDer WriteTestCertificate(TestRandom& random, TestKey& subjectKey, const std::string& subject, TestKey& issuerKey,
                             const std::string& issuer, const TestCertificateOptions& options)
{
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init(&writer);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, TLSTestCertificatesCpp::s_Serial.fetch_add(1));
    mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&writer, options.digest);
    // The writer stores pointers to both keys, so they must stay alive until the DER call below
    // has signed. Passing the same key and name for subject and issuer gives a self-signed root.
    mbedtls_x509write_crt_set_subject_key(&writer, subjectKey.Get());
    mbedtls_x509write_crt_set_issuer_key(&writer, issuerKey.Get());
    Check(mbedtls_x509write_crt_set_subject_name(&writer, ("CN=" + subject).c_str()), "subject");
    Check(mbedtls_x509write_crt_set_issuer_name(&writer, ("CN=" + issuer).c_str()), "issuer");
    Check(mbedtls_x509write_crt_set_serial(&writer, &serial), "serial");
    Check(mbedtls_x509write_crt_set_validity(&writer, options.notBefore, options.notAfter), "validity");
    // The -1 leaves the path length unlimited; a leaf still gets the extension, marked as no
    // authority.
    Check(mbedtls_x509write_crt_set_basic_constraints(&writer, options.authority ? 1 : 0, -1), "constraints");
    unsigned char buffer[4096];
    const int length =
        mbedtls_x509write_crt_der(&writer, buffer, sizeof(buffer), mbedtls_ctr_drbg_random, random.Get());
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&writer);
    if (length <= 0)
        throw std::runtime_error("test certificate: writing failed");
    return TestDer(buffer + sizeof(buffer) - length, buffer + sizeof(buffer));
}

namespace TLSTestCertificatesCpp
{
std::string Base64Lines(const uint8_t* data, size_t length)
{
    // Every started group of 3 bytes becomes 4 characters, and the encoder also wants room for a
    // terminating null. For 100 bytes that is 34 * 4 + 1 = 137; written then comes back as 136 and
    // the resize drops the null.
    std::string text((length + 2) / 3 * 4 + 1, '\0');
    size_t written = 0;
    Check(mbedtls_base64_encode(reinterpret_cast<unsigned char*>(text.data()), text.size(), &written, data, length),
          "base64");
    text.resize(written);
    std::string lines;
    // PEM bodies are broken at 64 characters, so 136 characters give lines of 64, 64 and 8. Empty
    // input gives no line at all.
    for (size_t at = 0; at < text.size(); at += 64)
        lines += text.substr(at, 64) + "\n";
    return lines;
}
} // namespace TLSTestCertificatesCpp

std::string TestDerToPem(const TestDer& der, const char* label)
{
    return std::string("-----BEGIN ") + label + "-----\n" +
           TLSTestCertificatesCpp::Base64Lines(der.data(), der.size()) + "-----END " + label + "-----\n";
}

std::string EncryptTestKeyPem(const TestDer& keyDer, const std::string& password, const char* label)
{
    const uint8_t iv[16] = {0x3a, 0x91, 0x07, 0xc4, 0x5e, 0x22, 0xb8, 0x6d,
                            0x10, 0xf3, 0x4b, 0x87, 0x2c, 0xe9, 0x55, 0x01};
    // OpenSSL's legacy key derivation: one MD5 round over the password and the IV's first 8 bytes.
    std::vector<uint8_t> seed(password.begin(), password.end());
    seed.insert(seed.end(), iv, iv + 8);
    uint8_t key[16];
    Check(mbedtls_md5_ret(seed.data(), seed.size(), key), "key derivation");
    std::vector<uint8_t> plain(keyDer);
    // Padding is never empty, so a reader can always strip it by the value of the last byte: 121
    // bytes get 7 bytes of value 7, and 32 bytes get a whole block of 16.
    const size_t padding = 16 - plain.size() % 16;
    plain.insert(plain.end(), padding, static_cast<uint8_t>(padding));
    std::vector<uint8_t> cipher(plain.size());
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    Check(mbedtls_aes_setkey_enc(&aes, key, 128), "AES key");
    uint8_t chaining[16];
    // CBC encryption overwrites the vector it is given, while the original is still needed for the
    // DEK-Info header.
    std::copy(iv, iv + 16, chaining);
    Check(mbedtls_aes_crypt_cbc(&aes, MBEDTLS_AES_ENCRYPT, plain.size(), chaining, plain.data(), cipher.data()), "AES");
    mbedtls_aes_free(&aes);
    std::string hex;
    char digits[3];
    // The reader takes both the CBC vector and the key's salt from this hex text, so it must spell
    // out exactly the bytes used above.
    for (uint8_t byte : iv)
    {
        std::snprintf(digits, sizeof(digits), "%02X", byte);
        hex += digits;
    }
    return std::string("-----BEGIN ") + label + "-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC," + hex + "\n\n" +
           TLSTestCertificatesCpp::Base64Lines(cipher.data(), cipher.size()) + "-----END " + label + "-----\n";
}
