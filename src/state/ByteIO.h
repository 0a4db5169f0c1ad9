#pragma once
// The little-endian byte reader and writer shared by every file format.
// The reader never reads past its buffer: reading beyond the end yields
// zeros and marks the reader short, so a truncated file is read as far as it
// goes without touching uninitialised memory.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/Text.h"

// The reader's bounds checks run once for every field of an 858 KB save.
// In the fuzzing build their comparisons would be traced for coverage on
// every byte read, which is most of an execution's time and tells the
// fuzzer nothing: whether a read ran short is seen where the decoder asks
// shortRead(). Clang leaves these few functions untraced there.
#if defined(__clang__)
#define QEL_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define QEL_UNTRACED
#endif

namespace qel {

class ByteReader {
public:
    explicit ByteReader(const std::vector<std::uint8_t>& data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t size() const { return data_.size(); }
    bool atEnd() const { return pos_ >= data_.size(); }
    // True once any read went past the end of the data.
    bool shortRead() const { return short_; }
    // True when `n` more bytes are available.
    QEL_UNTRACED bool has(size_t n) const { return pos_ + n <= data_.size(); }
    void seek(size_t p) { pos_ = p; }
    void skip(size_t n) { pos_ += n; }

    QEL_UNTRACED std::uint8_t u8() {
        if (pos_ >= data_.size()) {
            short_ = true;
            ++pos_;
            return 0;
        }
        return data_[pos_++];
    }
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    QEL_UNTRACED std::int16_t s16() {
        if (has(2)) {
            const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
            pos_ += 2;
            return static_cast<std::int16_t>(v);
        }
        std::uint16_t lo = u8();
        std::uint16_t hi = u8();
        return static_cast<std::int16_t>(lo | (hi << 8));
    }
    QEL_UNTRACED std::int32_t s32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    template <size_t N>
    QEL_UNTRACED std::array<std::uint8_t, N> bytes() {
        // Copied as a block (one check instead of one per byte); what lies
        // past the end of the data stays zero and marks the reader short.
        std::array<std::uint8_t, N> a{};
        const size_t avail = pos_ < data_.size() ? std::min(N, data_.size() - pos_) : 0;
        if (avail > 0) std::copy_n(data_.data() + pos_, avail, a.begin());
        if (avail < N) short_ = true;
        pos_ += N;
        return a;
    }
    // A 256-byte text field; bytes past the end of the data read as 0.
    Text text() {
        Text t;
        t.bytes = bytes<256>();
        return t;
    }

private:
    const std::vector<std::uint8_t>& data_;
    size_t pos_ = 0;
    bool short_ = false;
};

class ByteWriter {
public:
    QEL_UNTRACED void u8(std::uint8_t v) { data_.push_back(v); }
    void s8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    QEL_UNTRACED void s16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
        data_.insert(data_.end(), b, b + 2);
    }
    QEL_UNTRACED void s32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>((u >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((u >> 16) & 0xFF), static_cast<std::uint8_t>(u >> 24)};
        data_.insert(data_.end(), b, b + 4);
    }
    template <size_t N>
    void bytes(const std::array<std::uint8_t, N>& a) {
        data_.insert(data_.end(), a.begin(), a.end());
    }
    // A block of bytes as it stands, such as an embedded file.
    void bytes(const std::vector<std::uint8_t>& block) { data_.insert(data_.end(), block.begin(), block.end()); }
    void text(const Text& t) { bytes(t.bytes); }
    void zeros(size_t n) { data_.insert(data_.end(), n, 0); }

    const std::vector<std::uint8_t>& data() const { return data_; }
    std::vector<std::uint8_t>& data() { return data_; }

private:
    std::vector<std::uint8_t> data_;
};

}  // namespace qel
