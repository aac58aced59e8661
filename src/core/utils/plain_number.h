// How the client writes a number: in plain decimal notation, in bodies, queries and form fields alike.
#pragma once

#include <QString>

#include <cstddef>

// Whole numbers without fraction or exponent ("900", "-3"), others with the fewest digits that read back as the
// same double ("899.5", "0.01", "0.30000000000000004", 1e21 as its 22 digits, 1e-7 as "0.0000001"); zero of either
// sign, infinities and NaN give "0".
inline constexpr std::size_t plainNumberBufferSize = 512;
std::size_t plainNumber(double number, char (&buffer)[plainNumberBufferSize]);
QString plainNumberText(double number);
