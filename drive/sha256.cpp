/*
 * Computes the SHA-256 digest of a byte string in one call. Sha256Hex feeds each whole 64-byte
 * block of the input to Compress, which folds it into an eight-word state, then pads the remaining
 * bytes into one or two final blocks and compresses those too. The state starts from InitialState
 * on every call and is local to it, so calls share nothing.
 */
#include "sha256.h"

#include <array>
#include <cstdint>

namespace {

// The standard's 64 round constants, one added in each round of Compress.
constexpr std::array<uint32_t, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<uint32_t, 8> InitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr size_t BlockSize = 64;

// Right rotation; by must stay within 1 to 31, because a shift by 32 is undefined for a 32-bit
// value. The calls here use 2 to 25.
constexpr uint32_t Rotated(uint32_t value, int by) { return (value >> by) | (value << (32 - by)); }

// Mixes one 64-byte block into the state.
void Compress(std::array<uint32_t, 8>& state, const unsigned char* block)
{
    std::array<uint32_t, 64> words{};
    // Block bytes are read big-endian: 0x01 0x02 0x03 0x04 gives the word 0x01020304.
    for (size_t i = 0; i < 16; ++i)
        words[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
                   static_cast<uint32_t>(block[4 * i + 2]) << 8 | static_cast<uint32_t>(block[4 * i + 3]);
    for (size_t i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotated(words[i - 15], 7) ^ Rotated(words[i - 15], 18) ^ (words[i - 15] >> 3);
        const uint32_t s1 = Rotated(words[i - 2], 17) ^ Rotated(words[i - 2], 19) ^ (words[i - 2] >> 10);
        words[i] = words[i - 16] + s0 + words[i - 7] + s1;
    }
    // The rounds work on a copy, so the state from before this block can be added back at the end.
    std::array<uint32_t, 8> v = state;
    for (size_t i = 0; i < 64; ++i) {
        const uint32_t s1 = Rotated(v[4], 6) ^ Rotated(v[4], 11) ^ Rotated(v[4], 25);
        const uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const uint32_t first = v[7] + s1 + choice + RoundConstants[i] + words[i];
        const uint32_t s0 = Rotated(v[0], 2) ^ Rotated(v[0], 13) ^ Rotated(v[0], 22);
        const uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const uint32_t second = s0 + majority;
        // Each round moves the eight working words down one place, and only the first and fifth
        // get new values. Unsigned sums wrap modulo 2^32.
        v = {first + second, v[0], v[1], v[2], v[3] + first, v[4], v[5], v[6]};
    }
    for (size_t i = 0; i < 8; ++i)
        state[i] += v[i];
}

}  // namespace

std::string Sha256Hex(std::string_view bytes)
{
    std::array<uint32_t, 8> state = InitialState;
    // Rounds the size down to whole blocks: 130 bytes compress 128 here and leave 2 for the tail,
    // and empty input skips this loop.
    size_t whole = bytes.size() - bytes.size() % BlockSize;
    for (size_t at = 0; at < whole; at += BlockSize)
        Compress(state, reinterpret_cast<const unsigned char*>(bytes.data() + at));
    // The last bytes, a 1 bit, zeros, and the length in bits: one block or two.
    std::array<unsigned char, 2 * BlockSize> tail{};
    const size_t left = bytes.size() - whole;
    for (size_t i = 0; i < left; ++i)
        tail[i] = static_cast<unsigned char>(bytes[whole + i]);
    tail[left] = 0x80;
    // The 0x80 byte and the 8-byte length need 9 bytes after the leftover. With 55 left they fit
    // in one block (55 + 9 = 64), but with 56 left two blocks are needed, and the zeroed tail
    // supplies the padding between.
    const size_t tailSize = left + 9 <= BlockSize ? BlockSize : 2 * BlockSize;
    const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
    // Writes the bit length big-endian into the tail's last 8 bytes.
    for (size_t i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t at = 0; at < tailSize; at += BlockSize)
        Compress(state, tail.data() + at);
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string hex;
    // Each word gives eight digits, high nibble first, so the result is always 64 characters.
    for (const uint32_t word : state)
        for (int shift = 28; shift >= 0; shift -= 4)
            hex.push_back(Digits[(word >> shift) & 0xF]);
    return hex;
}
