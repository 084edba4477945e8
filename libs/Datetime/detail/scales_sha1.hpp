// SHA-1 (FIPS 180-4, section 6.1), which the #h line of a leap-seconds.list
// carries over the file's numbers. Not for security: it only tells a
// damaged or hand-edited list from the published one.
#ifndef DATETIME_DETAIL_SCALES_SHA1_HPP
#define DATETIME_DETAIL_SCALES_SHA1_HPP

#include <cstddef>
#include <cstdint>

namespace datetime_detail {
namespace scale {

struct sha1_digest {
    std::uint32_t word[5];  // H0 to H4, the digest's 20 bytes big-endian
};

inline std::uint32_t rotate_left(std::uint32_t v, unsigned k) { return (v << k) | (v >> (32u - k)); }

// One 64-byte block into the state: the 80-word schedule and rounds of
// FIPS 180-4 6.1.2, with f and K per group of 20 rounds (4.1.1, 4.2.1).
inline void sha1_block(std::uint32_t (&h)[5], const unsigned char* block) {
    std::uint32_t w[80];
    for (std::size_t t = 0; t < 16; ++t) {
        w[t] = static_cast<std::uint32_t>(block[4 * t]) << 24 | static_cast<std::uint32_t>(block[4 * t + 1]) << 16 |
               static_cast<std::uint32_t>(block[4 * t + 2]) << 8 | static_cast<std::uint32_t>(block[4 * t + 3]);
    }
    for (unsigned t = 16; t < 80; ++t) {
        w[t] = rotate_left(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    }
    std::uint32_t a = h[0];
    std::uint32_t b = h[1];
    std::uint32_t c = h[2];
    std::uint32_t d = h[3];
    std::uint32_t e = h[4];
    for (unsigned t = 0; t < 80; ++t) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (t < 20) {
            f = (b & c) ^ (~b & d);  // Ch
            k = 0x5a827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;  // Parity
            k = 0x6ed9eba1u;
        } else if (t < 60) {
            f = (b & c) ^ (b & d) ^ (c & d);  // Maj
            k = 0x8f1bbcdcu;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6u;
        }
        const std::uint32_t temp = rotate_left(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotate_left(b, 30);
        b = a;
        a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

// The digest of n bytes. The message is padded as 5.1.1 says: a 1 bit,
// zeros to 56 bytes past a multiple of 64, and the length in bits as 64
// bits big-endian; one or two last blocks hold that tail.
inline sha1_digest sha1(const char* data, std::size_t n) {
    std::uint32_t h[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};  // 5.3.1
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t done = 0;
    for (; n - done >= 64; done += 64) {
        sha1_block(h, bytes + done);
    }
    unsigned char tail[128] = {};
    const std::size_t rest = n - done;
    for (std::size_t i = 0; i < rest; ++i) {
        tail[i] = bytes[done + i];
    }
    tail[rest] = 0x80u;
    const std::size_t tail_length = rest < 56 ? 64 : 128;
    const std::uint64_t length_in_bits = static_cast<std::uint64_t>(n) * 8u;
    for (unsigned i = 0; i < 8; ++i) {
        tail[tail_length - 1 - i] = static_cast<unsigned char>(length_in_bits >> (8 * i));
    }
    sha1_block(h, tail);
    if (tail_length == 128) {
        sha1_block(h, tail + 64);
    }
    const sha1_digest digest = {{h[0], h[1], h[2], h[3], h[4]}};
    return digest;
}

}  // namespace scale
}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_SCALES_SHA1_HPP
