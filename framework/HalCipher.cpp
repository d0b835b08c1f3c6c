/*
 * Enciphers and deciphers property texts and finds the pass phrase they use. EncipherWith turns
 * the text into UTF-16LE bytes, runs Blowfish through RunBlowfish with a key derived from the pass
 * phrase, then Base64-encodes and substitutes characters. DecipherWith runs the same steps
 * backwards and checks each length on the way. Encipher and Decipher use a pass phrase read once
 * per process, either from the environment variable or from a file that the first run creates. The
 * OpenSSL library context and algorithms are fetched once and shared by every call.
 */
#include "framework/HalCipher.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/HalStream.h"
#include "framework/PlatformPaths.h"

namespace snmpwex {

namespace {

// Blowfish lives in OpenSSL's legacy provider. It is loaded into a library context of our
// own, so the process-wide default context that other OpenSSL users see stays untouched.
struct TCipherProviders {
    OSSL_LIB_CTX* libctx = nullptr;
    EVP_CIPHER* blowfish = nullptr;
    EVP_MD* sha256 = nullptr;
};

// The lambda runs only once, even when threads race on the first call. When a provider or
// algorithm could not be fetched, every call throws, not just the first.
const TCipherProviders& Providers() {
    // Deliberately never freed: the providers stay loaded for the life of the process.
    static const TCipherProviders* providers = [] {
        auto* p = new TCipherProviders;
        p->libctx = OSSL_LIB_CTX_new();
        // Both providers are needed: legacy supplies BF-ECB and default supplies SHA-256.
        if (p->libctx && OSSL_PROVIDER_load(p->libctx, "legacy") &&
            OSSL_PROVIDER_load(p->libctx, "default")) {
            p->blowfish = EVP_CIPHER_fetch(p->libctx, "BF-ECB", nullptr);
            p->sha256 = EVP_MD_fetch(p->libctx, "SHA256", nullptr);
        }
        return p;
    }();
    if (!providers->blowfish || !providers->sha256)
        throw THalCipherException(
            "Blowfish is not available: OpenSSL's legacy provider could not be loaded");
    return *providers;
}

using TCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The first 16 bytes (Blowfish's usual 128-bit key) of the pass phrase's SHA-256 digest.
std::array<unsigned char, 16> DeriveKey(std::string_view aPassPhrase) {
    std::array<unsigned char, 32> digest{};
    unsigned int len = 0;
    if (!EVP_Digest(aPassPhrase.data(), aPassPhrase.size(), digest.data(), &len, Providers().sha256,
                    nullptr) ||
        len != digest.size())
        throw THalCipherException("cannot derive the cipher key");
    std::array<unsigned char, 16> key{};
    std::memcpy(key.data(), digest.data(), key.size());
    return key;
}

// Blowfish in ECB mode with OpenSSL's default padding, so the output grows to the next multiple of
// 8 bytes: 10 input bytes give 16. An empty pass phrase is refused before any work is done.
std::vector<unsigned char> RunBlowfish(const std::vector<unsigned char>& aInput,
                                       std::string_view aPassPhrase, bool aEncrypt) {
    if (aPassPhrase.empty())
        throw THalCipherException("the cipher pass phrase is empty");
    const auto key = DeriveKey(aPassPhrase);
    TCtxPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // The cipher is chosen first without a key, so that the key length can be set to 16 before the
    // key itself is loaded.
    if (!ctx ||
        !EVP_CipherInit_ex2(ctx.get(), Providers().blowfish, nullptr, nullptr, aEncrypt ? 1 : 0,
                            nullptr) ||
        !EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(key.size())) ||
        !EVP_CipherInit_ex2(ctx.get(), nullptr, key.data(), nullptr, aEncrypt ? 1 : 0, nullptr))
        throw THalCipherException("cannot set up Blowfish");
    // Update may write up to one block less than the input plus a block, and Final writes one
    // 8-byte block, so 16 spare bytes always suffice.
    std::vector<unsigned char> out(aInput.size() + 16);
    int len1 = 0;
    int len2 = 0;
    if (!EVP_CipherUpdate(ctx.get(), out.data(), &len1, aInput.data(),
                          static_cast<int>(aInput.size())))
        throw THalCipherException("Blowfish failed");
    // When deciphering, Final checks the padding, which a wrong pass phrase breaks, so this
    // failure is reported as a pass phrase mismatch.
    if (!EVP_CipherFinal_ex(ctx.get(), out.data() + len1, &len2))
        throw THalCipherException("the text does not decipher with this pass phrase");
    out.resize(static_cast<std::size_t>(len1 + len2));
    return out;
}

// Base64 output is passed through this fixed substitution (and back on reading).
char Substitute(char c) {
    switch (c) {
        case '+':
            return '-';
        case '/':
            return '_';
        case '=':
            return '.';
        default:
            return c;
    }
}

// The inverse of Substitute, applied before Base64 decoding.
char Unsubstitute(char c) {
    switch (c) {
        case '-':
            return '+';
        case '_':
            return '/';
        case '.':
            return '=';
        default:
            return c;
    }
}

// An unset variable and an empty one both give an empty text.
std::string EnvValue(const char* aName) {
    const char* v = std::getenv(aName);
    return v ? std::string(v) : std::string();
}

std::string SystemErrorText(const std::string& aWhat, const std::filesystem::path& aPath) {
    return aWhat + " " + aPath.string() + ": " + std::strerror(errno);
}

// Reads the whole file; nullopt-like empty optional via bool when it does not exist.
bool ReadPassPhraseFile(const std::filesystem::path& aFile, std::string& aOut) {
    const int fd = ::open(aFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw THalCipherException(SystemErrorText("cannot open", aFile));
    }
    std::string content;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is kept across close so that the message shows the read error.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            throw THalCipherException(SystemErrorText("cannot read", aFile));
        }
        if (n == 0)
            break;
        content.append(buf, static_cast<std::size_t>(n));
        if (content.size() > 4096) {
            ::close(fd);
            throw THalCipherException("the pass phrase file " + aFile.string() + " is too long");
        }
    }
    ::close(fd);
    // Only trailing line ends, blanks and tabs are cut, so the newline written on creation is not
    // part of the phrase; leading ones stay.
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r' ||
                                content.back() == ' ' || content.back() == '\t'))
        content.pop_back();
    if (content.empty())
        throw THalCipherException("the pass phrase file " + aFile.string() + " is empty");
    aOut = std::move(content);
    return true;
}

// Draws 64 random bytes at a time until 42 characters from the 62-character alphabet are
// collected. About 3 percent of the bytes are dropped, so one draw usually suffices.
std::string RandomPassPhrase() {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string phrase;
    while (phrase.size() < THalCipher::kGeneratedLength) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw THalCipherException("no random bytes for a new pass phrase");
        for (unsigned char b : bytes) {
            // 248 = 4 * 62: larger bytes are dropped so that every character is equally likely.
            if (b < 248 && phrase.size() < THalCipher::kGeneratedLength)
                phrase += kAlphabet[b % kAlphabet.size()];
        }
    }
    return phrase;
}

// Parent folders are created with default permissions and their errors are ignored. Only the last
// folder is made with mode 0700, and an existing one is accepted with whatever mode it has.
void MakeFolder(const std::filesystem::path& aFolder) {
    std::error_code ec;
    if (aFolder.has_parent_path())
        std::filesystem::create_directories(aFolder.parent_path(), ec);
    if (::mkdir(aFolder.c_str(), 0700) != 0 && errno != EEXIST)
        throw THalCipherException(SystemErrorText("cannot create the folder", aFolder));
}

}  // namespace

// Each UTF-16 unit is stored low byte first. Example: "hello" gives 10 bytes, Blowfish pads them
// to 16, and Base64 makes 24 characters ending in "==", which the substitution writes as "..".
std::string THalCipher::EncipherWith(std::string_view aPlain, std::string_view aPassPhrase) {
    const std::u16string units = Utf8ToUtf16(aPlain);
    std::vector<unsigned char> input;
    input.reserve(units.size() * 2);
    for (char16_t u : units) {
        input.push_back(static_cast<unsigned char>(u & 0xFF));
        input.push_back(static_cast<unsigned char>(u >> 8));
    }
    const std::vector<unsigned char> cipher = RunBlowfish(input, aPassPhrase, true);
    // EVP_EncodeBlock writes 4 characters per 3 bytes, rounded up, plus a terminating NUL. The
    // extra byte holds that NUL, and the resize drops it.
    std::string base64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), cipher.data(),
                                    static_cast<int>(cipher.size()));
    base64.resize(static_cast<std::size_t>(len));
    for (char& c : base64)
        c = Substitute(c);
    return base64;
}

std::string THalCipher::DecipherWith(std::string_view aCipherText, std::string_view aPassPhrase) {
    std::string base64(aCipherText);
    for (char& c : base64)
        c = Unsubstitute(c);
    // Base64 always comes in whole groups of 4 characters.
    if (base64.empty() || base64.size() % 4 != 0)
        throw THalCipherException("the enciphered text is not valid Base64");
    // EVP_DecodeBlock counts 3 bytes for every group, padding included, so the "=" characters
    // counted below are subtracted: 24 characters ending in "==" decode to 18 bytes, of which 16
    // are real.
    std::vector<unsigned char> cipher(base64.size() / 4 * 3);
    const int len =
        EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                        static_cast<int>(base64.size()));
    if (len < 0)
        throw THalCipherException("the enciphered text is not valid Base64");
    std::size_t padding = 0;
    for (auto it = base64.rbegin(); it != base64.rend() && *it == '='; ++it)
        ++padding;
    cipher.resize(static_cast<std::size_t>(len) -
                  std::min<std::size_t>(padding, static_cast<std::size_t>(len)));
    // Blowfish works on 8-byte blocks, so any other length cannot be enciphered text.
    if (cipher.empty() || cipher.size() % 8 != 0)
        throw THalCipherException("the enciphered text has a wrong length");
    const std::vector<unsigned char> plain = RunBlowfish(cipher, aPassPhrase, false);
    if (plain.size() % 2 != 0)
        throw THalCipherException("the deciphered text is no UTF-16 text");
    std::u16string units(plain.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(plain[2 * i] | (plain[2 * i + 1] << 8));
    return Utf16ToUtf8(units);
}

namespace {
// The pass phrase is read on first use. If reading throws, the static stays uninitialized and the
// next call tries again.
const std::string& CachedPassPhrase() {
    static const std::string phrase = THalCipher::ReadPassPhrase();
    return phrase;
}
}  // namespace

std::string THalCipher::Encipher(std::string_view aPlain) {
    return EncipherWith(aPlain, CachedPassPhrase());
}

std::string THalCipher::Decipher(std::string_view aCipherText) {
    return DecipherWith(aCipherText, CachedPassPhrase());
}

// Errors of the platform lookup are rethrown as THalCipherException, so callers catch only one
// type.
std::filesystem::path THalCipher::DataFolder() {
    try {
        return ::DataFolder();
    } catch (const std::exception& e) {
        throw THalCipherException(std::string("no data folder for the pass phrase file: ") +
                                  e.what());
    }
}

// A non-empty environment variable wins, and no file is touched.
std::string THalCipher::ReadPassPhrase() {
    if (std::string env = EnvValue(kPassPhraseVariable); !env.empty())
        return env;
    return LoadOrCreatePassPhraseFile(DataFolder());
}

std::string THalCipher::LoadOrCreatePassPhraseFile(const std::filesystem::path& aFolder) {
    const std::filesystem::path file = aFolder / kPassPhraseFile;
    std::string phrase;
    if (ReadPassPhraseFile(file, phrase))
        return phrase;

    // Written to a private temporary file and linked into place, so that a second process
    // starting at the same time either wins the link or reads the complete winner.
    MakeFolder(aFolder);
    // mkstemp replaces the six X characters with a unique name and creates the file exclusively.
    std::string tmpl = (aFolder / ".propertykey.XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());  // mode 0600
    if (fd < 0)
        throw THalCipherException(SystemErrorText("cannot create a file in", aFolder));
    const std::string content = RandomPassPhrase() + "\n";
    // fsync makes the content durable before the file becomes visible under its final name.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
              ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    // link never replaces an existing file. EEXIST means another process placed its file first,
    // which is not an error; the winner's content is read below.
    if (ok && ::link(tmpl.c_str(), file.c_str()) != 0 && errno != EEXIST)
        ok = false;
    // The temporary name is removed in every case, and errno is kept across unlink for the
    // message.
    const int saved = errno;
    ::unlink(tmpl.c_str());
    if (!ok) {
        errno = saved;
        throw THalCipherException(SystemErrorText("cannot write the pass phrase file", file));
    }
    // Read back so that this process and any racing one end up with the same phrase.
    if (!ReadPassPhraseFile(file, phrase))
        throw THalCipherException("the pass phrase file " + file.string() + " vanished");
    return phrase;
}

}  // namespace snmpwex
