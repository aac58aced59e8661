#include "core/utils/stable_hash.h"

namespace {
constexpr std::uint32_t kOffsetBasis = 2166136261u;
constexpr std::uint32_t kPrime = 16777619u;
} // namespace

std::uint32_t stableHashValue(QStringView text)
{
    std::uint32_t hash = kOffsetBasis;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= kPrime; // unsigned arithmetic wraps modulo 2^32
    }
    return hash;
}

QString stableHash(QStringView text)
{
    return QString::number(stableHashValue(text), 16);
}
