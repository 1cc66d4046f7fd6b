#include <cstring>

#include "shared/cipher/value_cipher.h"

namespace {

inline uint32_t F(const uint32_t (&s)[4][256], uint32_t x) {
  return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

}  // namespace

void Blowfish::SetKey(const uint8_t* key, size_t length) {
  static const uint8_t kZero = 0;
  if (length == 0) {
    key = &kZero;
    length = 1;
  }

  // 18 words of 4 bytes: exactly 72 key bytes are read, cyclically.
  size_t next = 0;
  for (size_t i = 0; i < 18; ++i) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) {
      word = (word << 8) | key[next];
      if (++next == length) next = 0;
    }
    p_[i] = kInitialP[i] ^ word;
  }
  std::memcpy(s_, kInitialS, sizeof(s_));

  // Each encryption uses the tables as replaced so far, so the order matters.
  uint32_t left = 0, right = 0;
  for (size_t i = 0; i < 18; i += 2) {
    Encrypt(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (size_t i = 0; i < 256; i += 2) {
      Encrypt(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

// Two rounds per step with the halves left in place; the customary swap after each
// round is folded into which half the next round updates.
void Blowfish::Encrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left ^ p_[0];
  uint32_t r = right;
#pragma GCC unroll 8
  for (int i = 1; i < 17; i += 2) {
    r ^= F(s_, l) ^ p_[i];
    l ^= F(s_, r) ^ p_[i + 1];
  }
  left = r ^ p_[17];
  right = l;
}

void Blowfish::Decrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left ^ p_[17];
  uint32_t r = right;
#pragma GCC unroll 8
  for (int i = 16; i > 0; i -= 2) {
    r ^= F(s_, l) ^ p_[i];
    l ^= F(s_, r) ^ p_[i - 1];
  }
  left = r ^ p_[0];
  right = l;
}

void Blowfish::Wipe() {
  // explicit_bzero is not dropped as a dead store when the object dies right after.
  explicit_bzero(p_, sizeof(p_));
  explicit_bzero(s_, sizeof(s_));
}

// Four (then two) independent blocks at a time: their rounds interleave, so the table
// loads of one block overlap those of the others.
void Blowfish::EncryptBlocks(uint32_t* words, size_t blocks) const {
  size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    uint32_t* w = words + 2 * b;
    uint32_t l0 = w[0] ^ p_[0], r0 = w[1], l1 = w[2] ^ p_[0], r1 = w[3];
    uint32_t l2 = w[4] ^ p_[0], r2 = w[5], l3 = w[6] ^ p_[0], r3 = w[7];
#pragma GCC unroll 8
    for (int i = 1; i < 17; i += 2) {
      r0 ^= F(s_, l0) ^ p_[i];
      r1 ^= F(s_, l1) ^ p_[i];
      r2 ^= F(s_, l2) ^ p_[i];
      r3 ^= F(s_, l3) ^ p_[i];
      l0 ^= F(s_, r0) ^ p_[i + 1];
      l1 ^= F(s_, r1) ^ p_[i + 1];
      l2 ^= F(s_, r2) ^ p_[i + 1];
      l3 ^= F(s_, r3) ^ p_[i + 1];
    }
    w[0] = r0 ^ p_[17], w[1] = l0, w[2] = r1 ^ p_[17], w[3] = l1;
    w[4] = r2 ^ p_[17], w[5] = l2, w[6] = r3 ^ p_[17], w[7] = l3;
  }
  if (b + 2 <= blocks) {
    uint32_t* w = words + 2 * b;
    uint32_t l0 = w[0] ^ p_[0], r0 = w[1], l1 = w[2] ^ p_[0], r1 = w[3];
#pragma GCC unroll 8
    for (int i = 1; i < 17; i += 2) {
      r0 ^= F(s_, l0) ^ p_[i];
      r1 ^= F(s_, l1) ^ p_[i];
      l0 ^= F(s_, r0) ^ p_[i + 1];
      l1 ^= F(s_, r1) ^ p_[i + 1];
    }
    w[0] = r0 ^ p_[17], w[1] = l0, w[2] = r1 ^ p_[17], w[3] = l1;
    b += 2;
  }
  if (b < blocks) Encrypt(words[2 * b], words[2 * b + 1]);
}

void Blowfish::DecryptBlocks(uint32_t* words, size_t blocks) const {
  size_t b = 0;
  for (; b + 4 <= blocks; b += 4) {
    uint32_t* w = words + 2 * b;
    uint32_t l0 = w[0] ^ p_[17], r0 = w[1], l1 = w[2] ^ p_[17], r1 = w[3];
    uint32_t l2 = w[4] ^ p_[17], r2 = w[5], l3 = w[6] ^ p_[17], r3 = w[7];
#pragma GCC unroll 8
    for (int i = 16; i > 0; i -= 2) {
      r0 ^= F(s_, l0) ^ p_[i];
      r1 ^= F(s_, l1) ^ p_[i];
      r2 ^= F(s_, l2) ^ p_[i];
      r3 ^= F(s_, l3) ^ p_[i];
      l0 ^= F(s_, r0) ^ p_[i - 1];
      l1 ^= F(s_, r1) ^ p_[i - 1];
      l2 ^= F(s_, r2) ^ p_[i - 1];
      l3 ^= F(s_, r3) ^ p_[i - 1];
    }
    w[0] = r0 ^ p_[0], w[1] = l0, w[2] = r1 ^ p_[0], w[3] = l1;
    w[4] = r2 ^ p_[0], w[5] = l2, w[6] = r3 ^ p_[0], w[7] = l3;
  }
  if (b + 2 <= blocks) {
    uint32_t* w = words + 2 * b;
    uint32_t l0 = w[0] ^ p_[17], r0 = w[1], l1 = w[2] ^ p_[17], r1 = w[3];
#pragma GCC unroll 8
    for (int i = 16; i > 0; i -= 2) {
      r0 ^= F(s_, l0) ^ p_[i];
      r1 ^= F(s_, l1) ^ p_[i];
      l0 ^= F(s_, r0) ^ p_[i - 1];
      l1 ^= F(s_, r1) ^ p_[i - 1];
    }
    w[0] = r0 ^ p_[0], w[1] = l0, w[2] = r1 ^ p_[0], w[3] = l1;
    b += 2;
  }
  if (b < blocks) Decrypt(words[2 * b], words[2 * b + 1]);
}
