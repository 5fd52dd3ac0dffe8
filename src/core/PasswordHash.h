#pragma once

#include <QString>

namespace velmora::core {

// Stored passwords are argon2id hashes in libsodium's string form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash", under 128 characters), salted
// per call, with libsodium's interactive limits (about 64 MiB and a tenth of a
// second per hash or check). All functions are thread-safe.

// The hash to store for a password; the caller passes the password already trimmed.
// Throws std::bad_alloc when the memory for the hash cannot be had; never returns
// the password itself.
QString hashPassword(const QString &password);

// True when a stored value is in the hash form written by hashPassword.
bool isPasswordHash(const QString &stored);

// Checks a typed password (already trimmed by the caller) against a stored value.
// A stored value in hash form is checked through the hash; any other stored value is
// a plain password from a database filled before and must equal the typed text
// exactly (compared in constant time). The Null case (no password) is the caller's.
bool verifyPassword(const QString &stored, const QString &typedTrimmed);

} // namespace velmora::core
