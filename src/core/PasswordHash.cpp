#include "core/PasswordHash.h"

#include <QByteArray>
#include <new>
#include <sodium.h>

namespace velmora::core {

namespace {

constexpr char kPrefix[] = "$argon2id$";

void ensureSodium()
{
    // A function-local static is initialised once even with concurrent callers.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::bad_alloc(); // sodium_init fails only when it cannot set up its state
}

} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::bad_alloc();
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1StringView(kPrefix));
}

bool verifyPassword(const QString &stored, const QString &typedTrimmed)
{
    ensureSodium();
    const QByteArray typed = typedTrimmed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        if (hash.size() >= crypto_pwhash_STRBYTES)
            return false;
        return crypto_pwhash_str_verify(hash.constData(), typed.constData(),
                                        static_cast<unsigned long long>(typed.size())) == 0;
    }

    // Plain stored value: compare fixed-size digests so that neither the length nor the
    // position of the first difference shows in the timing.
    const QByteArray plain = stored.toUtf8();
    unsigned char a[crypto_generichash_BYTES];
    unsigned char b[crypto_generichash_BYTES];
    crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char *>(plain.constData()),
                       static_cast<unsigned long long>(plain.size()), nullptr, 0);
    crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char *>(typed.constData()),
                       static_cast<unsigned long long>(typed.size()), nullptr, 0);
    return sodium_memcmp(a, b, sizeof a) == 0;
}

} // namespace velmora::core
