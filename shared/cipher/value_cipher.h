// The value cipher: text to upper-case hexadecimal text under a key, and back.
// Blowfish (16 rounds, standard tables and key schedule) in electronic-codebook
// fashion; each 8-byte block is read as two little-endian 32-bit words L and R and
// written as "%08X%08X" of the enciphered pair. Linked into both the database server
// and the extension, which must agree byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The Blowfish core: 18 P-array words and four S-boxes set up from key bytes.
class Blowfish {
 public:
  // Runs the standard key schedule, taking the key bytes cyclically (the first one
  // most significant). Exactly 72 bytes are read; an empty key counts as zero bytes.
  void SetKey(const uint8_t* key, size_t length);
  void Encrypt(uint32_t& left, uint32_t& right) const;
  void Decrypt(uint32_t& left, uint32_t& right) const;
  // Many blocks in place: words holds L0, R0, L1, R1, ...
  void EncryptBlocks(uint32_t* words, size_t blocks) const;
  void DecryptBlocks(uint32_t* words, size_t blocks) const;
  // Overwrites the schedule (used before a cached schedule is dropped).
  void Wipe();

 private:
  // The schedule every key starts from (blowfish_tables.cc).
  static const uint32_t kInitialP[18];
  static const uint32_t kInitialS[4][256];

  uint32_t p_[18];
  uint32_t s_[4][256];
};

// A cipher set up for one key text. Key bytes are the UTF-16 units of the key up to
// its first zero, low byte first; a narrow key is first widened by sign extension.
class ValueCipher {
 public:
  static ValueCipher ForKey(std::u16string_view key);
  static ValueCipher ForNarrowKey(std::string_view key);

  // 16 digits per four UTF-16 units, the last block padded with zero; empty for empty text.
  std::string EncipherToHex(std::u16string_view plain) const;
  // The same into `hex`, reusing its storage.
  void EncipherToHex(std::u16string_view plain, std::string* hex) const;
  // The deciphered text up to its first zero unit; nullopt (the absent string) when hex is empty.
  std::optional<std::u16string> DecipherFromHex(std::string_view hex) const;
  // The same into `text`, reusing its storage; false (and `text` empty) for the absent string.
  bool DecipherFromHex(std::string_view hex, std::u16string* text) const;
  // The same for many texts: texts[i] from hex[i] (texts holds at least as many), the
  // blocks of several texts deciphered together, which is faster than one text at a
  // time. An empty hex gives an empty text; the absent string is the caller's to tell.
  void DecipherEachFromHex(std::span<const std::string_view> hex, std::span<std::u16string> texts) const;
  // 16 digits per eight bytes, the last block padded with zero; empty for empty text.
  std::string EncipherNarrowToHex(std::string_view plain) const;
  // The deciphered bytes up to the first zero byte; empty for empty hex.
  std::string DecipherNarrowFromHex(std::string_view hex) const;

  // The key bytes this cipher was set up from (72 bytes, cyclic), for cache look-ups.
  const uint8_t* material() const { return material_; }

 private:
  friend class CipherCache;  // sets ciphers up in place, in its own slots

  ValueCipher() = default;
  void SetUp(const uint8_t* key, size_t length);

  uint8_t material_[72];
  Blowfish blowfish_;
};

// The four operations with a key text. Each looks up a set-up cipher for the key in a
// small per-thread cache first, so a repeated key pays no new key schedule.
std::string EncipherToHex(std::u16string_view key, std::u16string_view plain);
std::optional<std::u16string> DecipherFromHex(std::u16string_view key, std::string_view hex);
std::string EncipherNarrowToHex(std::string_view key, std::string_view plain);
std::string DecipherNarrowFromHex(std::string_view key, std::string_view hex);

// The cached cipher for a key text; valid until this thread's next cache look-up.
const ValueCipher& CachedCipher(std::u16string_view key);

// Switches the per-thread caches on or off (for measuring; on by default).
void SetCipherCacheEnabled(bool enabled);
