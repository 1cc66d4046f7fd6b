#include "shared/cipher/value_cipher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The key schedule reads 72 bytes, so 36 UTF-16 units of a key text are all that count.
constexpr size_t kMaterialBytes = 72;

using Material = uint8_t[kMaterialBytes];

// The key bytes of a key text: its units up to the first zero, low byte first.
size_t WideKeyBytes(std::u16string_view key, Material& out) {
  size_t n = 0;
  for (char16_t unit : key) {
    if (unit == 0 || n == kMaterialBytes) break;
    out[n++] = static_cast<uint8_t>(unit & 0xFF);
    out[n++] = static_cast<uint8_t>(unit >> 8);
  }
  return n;
}

// A narrow key is widened by sign extension first: byte 0xE9 becomes unit 0xFFE9.
size_t NarrowKeyBytes(std::string_view key, Material& out) {
  size_t n = 0;
  for (char c : key) {
    if (c == 0 || n == kMaterialBytes) break;
    auto unit = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
    out[n++] = static_cast<uint8_t>(unit & 0xFF);
    out[n++] = static_cast<uint8_t>(unit >> 8);
  }
  return n;
}

// The key bytes repeated to the 72 bytes the key schedule reads; zeros for an empty key.
void FillMaterial(const uint8_t* key, size_t length, Material& out) {
  if (length == 0) {
    std::memset(out, 0, kMaterialBytes);
    return;
  }
  // Doubling the filled part keeps it a whole number of repetitions (and avoids a division a byte).
  size_t filled = std::min(length, kMaterialBytes);
  std::memcpy(out, key, filled);
  while (filled < kMaterialBytes) {
    size_t n = std::min(filled, kMaterialBytes - filled);
    std::memcpy(out + filled, out, n);
    filled += n;
  }
}

// "%08X" of v at out[0..8).
void PutHex32(uint32_t v, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 7; i >= 0; --i, v >>= 4) out[i] = kDigits[v & 0xF];
}

// The value of each hexadecimal digit of either case; -1 for every other byte.
constexpr auto kHexValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<int8_t>(c - 'a' + 10);
  return values;
}();

// Reads hex[begin, end) clipped to the text the way "%X" reads digits: up to the first
// non-digit, 0 when there is none. At most 8 digits, so the value always fits.
uint32_t ReadHexWord(std::string_view hex, size_t begin, size_t end) {
  if (end > hex.size()) end = hex.size();
  uint32_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    int digit = kHexValues[static_cast<unsigned char>(hex[i])];
    if (digit < 0) break;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// Enciphers plaintext given as 32-bit words (L and R of each block, zero-padded) into
// 16 digits per block.
void EncipherWords(const Blowfish& blowfish, std::vector<uint32_t>& words, std::string* hex) {
  size_t blocks = words.size() / 2;
  blowfish.EncryptBlocks(words.data(), blocks);
  hex->resize(16 * blocks);
  for (size_t i = 0; i < words.size(); ++i) PutHex32(words[i], &(*hex)[8 * i]);
}

// Deciphers groups of 16 digits into the words of their blocks.
std::vector<uint32_t> DecipherWords(const Blowfish& blowfish, std::string_view hex) {
  size_t blocks = (hex.size() + 15) / 16;
  std::vector<uint32_t> words(2 * blocks);
  for (size_t i = 0; i < words.size(); ++i) words[i] = ReadHexWord(hex, 8 * i, 8 * i + 8);
  blowfish.DecryptBlocks(words.data(), blocks);
  return words;
}

// Byte k of the little-endian byte sequence that the words stand for.
uint8_t ByteOf(const std::vector<uint32_t>& words, size_t k) {
  return static_cast<uint8_t>(words[k / 4] >> (8 * (k % 4)));
}

std::atomic<bool> g_cache_enabled{true};

}  // namespace

// A few set-up ciphers per thread, least recently used evicted first. With the cache
// switched off, one slot is set up anew on every look-up.
class CipherCache {
 public:
  ~CipherCache() {
    for (ValueCipher& cipher : slots_) Wipe(cipher);
  }

  static CipherCache& ForThisThread() {
    // Heap-allocated so that a thread holds only a pointer in thread-local storage.
    thread_local std::unique_ptr<CipherCache> cache(new CipherCache);
    return *cache;
  }

  const ValueCipher& Get(const Material& material) {
    size_t slot;
    if (g_cache_enabled.load(std::memory_order_relaxed)) {
      slot = Find(material);
      if (slot < kSlots) {
        last_use_[slot] = ++clock_;
        return slots_[slot];
      }
      slot = LeastRecentlyUsed();
      last_use_[slot] = ++clock_;
    } else {
      slot = 0;
      last_use_[slot] = 0;  // left unused, so it is never found when the cache comes back on
    }
    Wipe(slots_[slot]);
    slots_[slot].SetUp(material, kMaterialBytes);
    return slots_[slot];
  }

 private:
  static constexpr size_t kSlots = 4;

  CipherCache() = default;

  static void Wipe(ValueCipher& cipher) {
    cipher.blowfish_.Wipe();
    explicit_bzero(cipher.material_, sizeof(cipher.material_));
  }

  size_t Find(const Material& material) const {
    for (size_t i = 0; i < kSlots; ++i) {
      if (last_use_[i] != 0 && std::memcmp(slots_[i].material_, material, kMaterialBytes) == 0)
        return i;
    }
    return kSlots;
  }

  size_t LeastRecentlyUsed() const {
    size_t oldest = 0;
    for (size_t i = 1; i < kSlots; ++i) {
      if (last_use_[i] < last_use_[oldest]) oldest = i;
    }
    return oldest;
  }

  ValueCipher slots_[kSlots];
  uint64_t last_use_[kSlots] = {};  // 0: the slot holds no cipher
  uint64_t clock_ = 0;
};

ValueCipher ValueCipher::ForKey(std::u16string_view key) {
  Material bytes;
  ValueCipher cipher;
  cipher.SetUp(bytes, WideKeyBytes(key, bytes));
  return cipher;
}

ValueCipher ValueCipher::ForNarrowKey(std::string_view key) {
  Material bytes;
  ValueCipher cipher;
  cipher.SetUp(bytes, NarrowKeyBytes(key, bytes));
  return cipher;
}

void ValueCipher::SetUp(const uint8_t* key, size_t length) {
  FillMaterial(key, length, material_);
  blowfish_.SetKey(material_, kMaterialBytes);
}

std::string ValueCipher::EncipherToHex(std::u16string_view plain) const {
  std::string hex;
  EncipherToHex(plain, &hex);
  return hex;
}

void ValueCipher::EncipherToHex(std::u16string_view plain, std::string* hex) const {
  // Four units to a block: L holds units 0 and 1 (low byte first), R units 2 and 3.
  std::vector<uint32_t> words(2 * ((plain.size() + 3) / 4), 0);
  for (size_t i = 0; i < plain.size(); ++i) words[i / 2] |= uint32_t{plain[i]} << (16 * (i % 2));
  EncipherWords(blowfish_, words, hex);
}

std::optional<std::u16string> ValueCipher::DecipherFromHex(std::string_view hex) const {
  std::u16string text;
  if (!DecipherFromHex(hex, &text)) return std::nullopt;
  return text;
}

bool ValueCipher::DecipherFromHex(std::string_view hex, std::u16string* text) const {
  text->clear();
  if (hex.empty()) return false;
  std::vector<uint32_t> words = DecipherWords(blowfish_, hex);
  for (size_t i = 0; i < 2 * words.size(); ++i) {
    auto unit = static_cast<char16_t>(words[i / 2] >> (16 * (i % 2)));
    if (unit == 0) break;
    text->push_back(unit);
  }
  return true;
}

std::string ValueCipher::EncipherNarrowToHex(std::string_view plain) const {
  std::vector<uint32_t> words(2 * ((plain.size() + 7) / 8), 0);
  for (size_t i = 0; i < plain.size(); ++i)
    words[i / 4] |= uint32_t{static_cast<unsigned char>(plain[i])} << (8 * (i % 4));
  std::string hex;
  EncipherWords(blowfish_, words, &hex);
  return hex;
}

std::string ValueCipher::DecipherNarrowFromHex(std::string_view hex) const {
  if (hex.empty()) return {};
  std::vector<uint32_t> words = DecipherWords(blowfish_, hex);
  std::string text;
  for (size_t k = 0; k < 4 * words.size() && ByteOf(words, k) != 0; ++k)
    text.push_back(static_cast<char>(ByteOf(words, k)));
  return text;
}

const ValueCipher& CachedCipher(std::u16string_view key) {
  Material bytes, material;
  FillMaterial(bytes, WideKeyBytes(key, bytes), material);
  return CipherCache::ForThisThread().Get(material);
}

namespace {

const ValueCipher& CachedNarrowCipher(std::string_view key) {
  Material bytes, material;
  FillMaterial(bytes, NarrowKeyBytes(key, bytes), material);
  return CipherCache::ForThisThread().Get(material);
}

}  // namespace

std::string EncipherToHex(std::u16string_view key, std::u16string_view plain) {
  return CachedCipher(key).EncipherToHex(plain);
}

std::optional<std::u16string> DecipherFromHex(std::u16string_view key, std::string_view hex) {
  return CachedCipher(key).DecipherFromHex(hex);
}

std::string EncipherNarrowToHex(std::string_view key, std::string_view plain) {
  return CachedNarrowCipher(key).EncipherNarrowToHex(plain);
}

std::string DecipherNarrowFromHex(std::string_view key, std::string_view hex) {
  return CachedNarrowCipher(key).DecipherNarrowFromHex(hex);
}

void SetCipherCacheEnabled(bool enabled) { g_cache_enabled.store(enabled, std::memory_order_relaxed); }
