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
