/*
 * Computes SHA-256 digests as hex text for a block of memory, for bytes added in steps and for a
 * whole file. The three routes share the same sequence of init, updates and one finish, and Finish
 * turns the raw digest into text. The file route reports failures through an optional error
 * string, and can be cancelled between reads.
 */
#include "platform/core/Hash.h"

#include "platform/core/Files.h"

// The plain SHA-256 functions: the browser build carries only these of the library.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Writes the high four bits first, so byte 0x0a becomes "0a" and the output is twice len
// characters.
std::string Hex(const unsigned char* digest, unsigned int len) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Finalising ends the context; it needs a new SHA256_Init before it can hash again.
std::optional<std::string> Finish(SHA256_CTX* ctx) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    if (SHA256_Final(digest, ctx) != 1) return std::nullopt;
    return Hex(digest, SHA256_DIGEST_LENGTH);
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, bytes.data(), bytes.size());
    return Finish(&ctx).value_or("");
}

struct Sha256::State {
    SHA256_CTX ctx;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { SHA256_Init(&state_->ctx); }
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
Sha256::~Sha256() = default;
void Sha256::Add(std::string_view bytes) { SHA256_Update(&state_->ctx, bytes.data(), bytes.size()); }
// Call once, after the last Add: nothing here starts the context again.
std::string Sha256::Hex() { return Finish(&state_->ctx).value_or(""); }

std::optional<std::string> Sha256OfFile(const std::string& path, std::string* error, const std::atomic<bool>* cancel) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string why;
    int fd = Files::OpenForReading(path, UINT64_MAX, nullptr, &why);
    if (fd < 0) return fail("cannot open " + path + ": " + why);
    // Closes the descriptor on each return below. It is created after the check for a failed open,
    // so it holds a valid descriptor.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    SHA256_CTX ctx;
    if (SHA256_Init(&ctx) != 1) return fail("no SHA-256 in this build");
    std::vector<char> buf(1 << 16);
    for (;;) {
        // Checked before each read of at most 64 KiB, so cancelling takes effect after the current
        // block.
        if (cancel && cancel->load()) return fail("cancelled");
        ssize_t n = ::read(fd, buf.data(), buf.size());
        // A signal interrupted the read before any data arrived; the retry passes the cancel check
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0) break;
        SHA256_Update(&ctx, buf.data(), static_cast<size_t>(n));
    }
    auto hex = Finish(&ctx);
    if (!hex) return fail("the SHA-256 could not be finished");
    return hex;
}

}  // namespace platform
