// The 6-byte real of the DOS programs' money amounts (VD.CFG, VD user record): one biased
// exponent byte, then a 39-bit fraction least significant byte first with the sign in the top
// bit of the last byte. Every value of the format converts to a double exactly; encoding rounds
// the fraction to nearest, ties to even.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace common {

inline constexpr int kReal48Size = 6;
using Real48Bytes = std::array<std::uint8_t, kReal48Size>;

// Exponent byte 0 reads as 0 whatever the other bytes hold.
double DecodeReal48(const std::uint8_t* bytes);
inline double DecodeReal48(const Real48Bytes& bytes) { return DecodeReal48(bytes.data()); }

// 0 (and -0, and NaN) become six zero bytes; magnitudes below the smallest value of the format
// become 0 and magnitudes above the largest (or infinite) become the largest, keeping the sign.
Real48Bytes EncodeReal48(double value);
void EncodeReal48(double value, std::uint8_t* bytes);

// The shortest decimal that reads back, through a double and EncodeReal48, to the same value:
// "0.005" for COSTPERK's default bytes, "1.5", "-2.25", "0". Written without an exponent from
// 1e-7 up to below 1e21 and with one otherwise ("1.7e+38"); it is also a valid JSON number.
std::string Real48ToDecimal(const std::uint8_t* bytes);

}  // namespace common
