#include "platform/core/Hash.h"

#include "platform/core/Files.h"

#include <openssl/evp.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string Hex(const unsigned char* digest, unsigned int len) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::optional<std::string> Finish(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) return std::nullopt;
    return Hex(digest, len);
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    Context ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
    return Finish(ctx.get()).value_or("");
}

std::optional<std::string> Sha256OfFile(const std::string& path, std::string* error, const std::atomic<bool>* cancel) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string why;
    int fd = Files::OpenForReading(path, UINT64_MAX, nullptr, &why);
    if (fd < 0) return fail("cannot open " + path + ": " + why);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    Context ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return fail("no SHA-256 in this build");
    std::vector<char> buf(1 << 16);
    for (;;) {
        if (cancel && cancel->load()) return fail("cancelled");
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0) break;
        EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(n));
    }
    auto hex = Finish(ctx.get());
    if (!hex) return fail("the SHA-256 could not be finished");
    return hex;
}

}  // namespace platform
