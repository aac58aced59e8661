// The stable hash of a text: 32-bit FNV-1a over its UTF-16 code units, written as lower-case hexadecimal
// without leading zeros. It names image cache files, preview-origin keys and avatar versions, so it must give
// the same text on every platform and in every release.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

std::uint32_t stableHashValue(QStringView text);
QString stableHash(QStringView text);
