// A publisher key made for one test (never a file of the repository), and
// manifests signed with it by scripts/sign-release.sh as a publisher does.
#pragma once

#include <stdexcept>
#include <string>

#include "support/HttpsRig.h"

namespace qm::test {

class TSigningKey {
public:
    TSigningKey() {
        if (Shell("openssl genpkey -algorithm ed25519 -out " + Sq(KeyFile()) + " 2>/dev/null") != 0)
            throw std::runtime_error("openssl could not make an Ed25519 key");
        const std::string pub = FDir / "pub";
        Shell("openssl pkey -in " + Sq(KeyFile()) + " -pubout -outform DER | tail -c 32 | base64 -w0 >" + Sq(pub));
        PublicKey = ReadAll(pub);
    }
    std::string KeyFile() const { return FDir / "key.pem"; }
    // The signature of the bytes, as scripts/sign-release.sh writes it.
    std::string Sign(const std::string& bytes) const {
        const std::string manifest = FDir / "QuillmarkVersion.ini";
        WriteAll(manifest, bytes);
        if (Shell(SignScript() + " " + Sq(manifest) + " " + Sq(KeyFile()) + " >/dev/null") != 0)
            throw std::runtime_error("sign-release.sh failed");
        return ReadAll(manifest + ".sig");
    }
    static std::string SignScript() { return std::string(QM_FIXTURES) + "/../../scripts/sign-release.sh"; }

    std::string PublicKey;  // base64 of the raw 32 bytes

private:
    TTempDir FDir{"qm-key"};
};

} // namespace qm::test
