/*
 * Runs the same parse, verify, random and digest round on two threads and checks that both finish
 * without an error and with a successful verdict. Keys, certificates and PEM text are made once
 * beforehand and only read by the workers. Each worker keeps its own error state, lists and key,
 * and reports through its own slot of two result vectors, which are compared after the join.
 */
#include "Modules/TLS/Mbedtls.h"
#include "Modules/TLS/Tests/TLSTestCertificates.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Each thread parses, verifies, digests and draws random bytes on objects of its own; the shared
// generator and the shared state are the only things they meet in.
TEST(TLSThreads, OperationsOnTheirOwnObjectsRunOnTwoThreadsAtOnce)
{
    TestRandom random;
    TestKey rootKey(random);
    TestKey leafKey(random);
    const TestDer root = WriteTestCertificate(random, rootKey, "Root", rootKey, "Root", {.authority = true});
    const TestDer leaf = WriteTestCertificate(random, leafKey, "localhost", rootKey, "Root");
    const std::string pem = TestDerToPem(leaf) + TestDerToPem(root);
    const std::string keyPem = leafKey.Pem();
    std::vector<uint32_t> codes(2, 0);
    // Starting from the not-run value makes a worker that never reaches verification fail the
    // final comparison.
    std::vector<TLSVerifyResult> results(2, kTLSVerifyNotRun);
    auto work = [&](size_t index)
    {
        TLSErrorState state = TLSErrorStateCreate();
        // The first error ends the loop, so the code stored afterwards is the one that stopped the
        // worker.
        for (int round = 0; round < 20 && state.code == 0; ++round)
        {
            TLSCertificateList* chain = TLSCertificateListCreate(&state);
            TLSCertificateListAppendPem(chain, pem.data(), pem.size(), &state);
            TLSCertificateList* trusted = TLSCertificateListCreate(&state);
            TLSCertificateListAppendDer(trusted, root.data(), root.size(), &state);
            results[index] = TLSVerifyWithExplicitCA(TLSCertificateListGetRef(chain, &state),
                                                     TLSCertificateListGetRef(trusted, &state), "localhost", 9, nullptr,
                                                     nullptr, &state);
            TLSKey* key = TLSKeyParsePem(keyPem.data(), keyPem.size(), nullptr, 0, &state);
            uint8_t bytes[3000];
            TLSRandomGenerateBytes(bytes, sizeof(bytes), &state);
            uint8_t digest[32];
            TLSDigest(TLSDigestKind::SHA256, bytes, sizeof(bytes), digest, sizeof(digest), &state);
            TLSKeyFree(key);
            TLSCertificateListFree(trusted);
            TLSCertificateListFree(chain);
        }
        codes[index] = state.code;
    };
    std::thread other(work, 1);
    // The test's own thread is the second worker, which makes the two runs overlap.
    work(0);
    // The join must come before the comparisons, as it makes the other thread's writes visible
    // here.
    other.join();
    EXPECT_EQ(codes, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(results, (std::vector<TLSVerifyResult>{kTLSVerifySuccess, kTLSVerifySuccess}));
}
