// TLS is verified: the reference backend on the loopback with a freshly made self-signed
// certificate is refused (no answer: the handshake's silent failure) until the game is told to
// trust that very certificate, and even then only under the name the certificate carries.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

#include "net/NetFixture.h"
#include "server/Backend.h"
#include "server/SqliteStore.h"

// A self-signed certificate for the address 127.0.0.1 (P-256 key), valid for an hour.
static bool MakeSelfSigned(const std::string& certPath, const std::string& keyPath) {
    // Each step below runs only while ok is still true, so a null key or certificate is not used,
    // and the one exit at the end frees both whichever step failed.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    bool ok = key && x;
    unsigned char serial[8];
    ok = ok && RAND_bytes(serial, sizeof serial) == 1;
    long s = 0;
    for (unsigned char b : serial) s = (s << 7) ^ b;
    // X.509 versions count from zero, so 2 means version 3, which the extensions below need. The
    // mask keeps 31 bits, so the serial is not negative. The start lies a minute in the past so
    // that a small clock difference does not make the certificate "not yet valid".
    ok = ok && X509_set_version(x, 2) && ASN1_INTEGER_set(X509_get_serialNumber(x), s & 0x7fffffff) &&
         X509_gmtime_adj(X509_getm_notBefore(x), -60) && X509_gmtime_adj(X509_getm_notAfter(x), 3600) &&
         X509_set_pubkey(x, key);
    X509_NAME* name = ok ? X509_get_subject_name(x) : nullptr;
    // Using the subject's own name as the issuer, with the signature by its own key below, is what
    // makes the certificate self-signed.
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0) &&
         X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, "IP:127.0.0.1"},
                              {NID_basic_constraints, "critical,CA:TRUE"}}) {
        // X509_add_ext stores a copy, so the extension is freed on every pass; freeing null after
        // a failure does nothing.
        X509_EXTENSION* ext = ok ? X509V3_EXT_conf_nid(nullptr, &ctx, nid, value) : nullptr;
        ok = ok && ext && X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after the names, dates and extensions because the signature covers them.
    // X509_sign returns the signature's length, or 0 on failure.
    ok = ok && X509_sign(x, key, EVP_sha256()) > 0;
    FILE* c = ok ? std::fopen(certPath.c_str(), "w") : nullptr;
    ok = ok && c && PEM_write_X509(c, x);
    if (c) std::fclose(c);
    FILE* k = ok ? std::fopen(keyPath.c_str(), "w") : nullptr;
    // With no cipher given the key is written unencrypted, so reading it needs no passphrase.
    ok = ok && k && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (k) std::fclose(k);
    X509_free(x);
    EVP_PKEY_free(key);
    return ok;
}

class Tls : public NetTest {
protected:
    // The game goes before the backend it talks to is stopped, and the base teardown runs last.
    // The backend is still null if the test failed before creating it.
    void TearDown() override {
        game.reset();
        if (backend) backend->Stop();
        NetTest::TearDown();
    }
    std::unique_ptr<Backend> backend;
};

TEST_F(Tls, SelfSignedCertificateIsRefusedUnlessTrusted) {
    std::string cert = (dir / "server.pem").string(), key = (dir / "server.key").string();
    std::string other = (dir / "other.pem").string(), otherKey = (dir / "other.key").string();
    ASSERT_TRUE(MakeSelfSigned(cert, key));
    // Both certificates carry the same name but have different keys, so the second case shows that
    // a matching name is not enough.
    ASSERT_TRUE(MakeSelfSigned(other, otherKey));
    std::string error;
    auto store = SqliteStore::Open((dir / "backend.db").string(), error);
    ASSERT_TRUE(store) << error;
    BackendConfig config;
    config.tlsCertificate = cert;
    config.tlsKey = key;
    backend = std::make_unique<Backend>(std::move(store), config);
    // Port 0 lets the system choose a free port; the number returned goes into each case's
    // address.
    int port = backend->Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);

    struct Case {
        const char* what;
        std::string trusted;  // the client's extra trusted certificate
        std::string host;
        bool answered;
    } cases[] = {
        {"no certificate trusted", "", "127.0.0.1", false},
        {"another self-signed certificate trusted", other, "127.0.0.1", false},
        {"that certificate trusted, under another name", cert, "localhost", false},
        {"that certificate trusted", cert, "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        // Every case starts with a new game and an empty data folder; otherwise a token saved by
        // an earlier case could satisfy or spoil the check below.
        game.reset();
        logLines.clear();
        std::filesystem::remove_all(dir / "data");
        Boot();
        game->http.caFile = c.trusted;
        net->ServerAddress = "https://" + c.host + ":" + std::to_string(port) + "/";
        ASSERT_TRUE(Settle()) << c.what;
        EXPECT_EQ(game->Prefs().HasKey(keys::Token), c.answered) << c.what;
        EXPECT_EQ(!info->Id.empty(), c.answered) << c.what;
        if (!c.answered) {
            // no answer at all: the launch is tried twice, then fails silently
            EXPECT_EQ(game->http.Attempts(), 2) << c.what;
            EXPECT_TRUE(LogHas("on response launch 408")) << c.what;
            EXPECT_EQ(ErrorPaths(), 0) << c.what;
        }
    }
}
