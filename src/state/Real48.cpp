/*
 * Converts between the save file's 6-byte real and double. Decoding joins bytes 1..5 into one
 * 40-bit field with byte 1 lowest, splits off the sign bit and the 39-bit fraction, adds the
 * implicit leading 1 and scales by the exponent byte minus 129. Encoding reverses this with frexp,
 * rounds the fraction and then handles carry, underflow and saturation.
 */
#include "state/Real48.h"

#include <cmath>

namespace qel {

double real48ToDouble(const std::array<std::uint8_t, 6>& b) {
    if (b[0] == 0) return 0.0;
    std::uint64_t field = 0;
    for (int i = 5; i >= 1; --i) field = (field << 8) | b[static_cast<size_t>(i)];
    bool negative = (field >> 39) & 1;
    std::uint64_t fraction = field & ((std::uint64_t{1} << 39) - 1);
    // The fraction is the part after an implicit leading 1: a fraction of 2^38 gives a mantissa of
    // 1.5, and with byte 0 at 130 the value is 3.0.
    double mantissa = 1.0 + static_cast<double>(fraction) / 549755813888.0;  // 2^39
    double v = std::ldexp(mantissa, static_cast<int>(b[0]) - 129);
    return negative ? -v : v;
}

std::array<std::uint8_t, 6> doubleToReal48(double v) {
    std::array<std::uint8_t, 6> out{};
    if (v == 0.0 || std::isnan(v)) return out;
    bool negative = v < 0;
    double a = std::fabs(v);
    int e = 0;
    double m = std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1)
    // a = (2m) * 2^(e-1), 2m in [1, 2)
    int exponent = e - 1 + 129;
    std::uint64_t fraction = 0;
    if (!std::isinf(a)) {
        double f = (2.0 * m - 1.0) * 549755813888.0;
        fraction = static_cast<std::uint64_t>(std::nearbyint(f));
        // When m is just below 1, the rounded 2m-1 can reach 2^39, which means a mantissa of 2.0.
        // The code stores that as fraction 0 with the exponent one higher.
        if (fraction >= (std::uint64_t{1} << 39)) {  // rounding carried into the exponent
            fraction = 0;
            ++exponent;
        }
    }
    // The exponent drops below 1 once frexp's e is under -127.
    if (exponent < 1) return out;  // underflow: zero
    if (exponent > 255 || std::isinf(a)) {
        exponent = 255;
        fraction = (std::uint64_t{1} << 39) - 1;
    }
    std::uint64_t field = fraction | (negative ? (std::uint64_t{1} << 39) : 0);
    out[0] = static_cast<std::uint8_t>(exponent);
    // Byte 1 takes the lowest 8 bits, matching the order real48ToDouble reads back.
    for (int i = 1; i <= 5; ++i) {
        out[static_cast<size_t>(i)] = static_cast<std::uint8_t>(field & 0xFF);
        field >>= 8;
    }
    return out;
}

}  // namespace qel
