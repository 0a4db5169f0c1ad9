#pragma once
// The 6-byte real of the save file: byte 0 the exponent biased by 129 (0
// means the value 0), bytes 1..5 a 40-bit little-endian field whose top bit
// is the sign and whose low 39 bits are the fraction.
#include <array>
#include <cstdint>

namespace qel {

double real48ToDouble(const std::array<std::uint8_t, 6>& b);
// Values too small for the layout become 0; values too large saturate at the
// largest representable magnitude; NaN becomes 0.
std::array<std::uint8_t, 6> doubleToReal48(double v);

}  // namespace qel
