#include "shared/cipher/value_cipher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>

// Words and UTF-16 units share their memory layout only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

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

// "%08X" of v at out[0..8), two digits per table entry.
constexpr auto kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 512> pairs{};
  for (int b = 0; b < 256; ++b) {
    pairs[2 * b] = kDigits[b >> 4];
    pairs[2 * b + 1] = kDigits[b & 0xF];
  }
  return pairs;
}();

void PutHex32(uint32_t v, char* out) {
  for (int i = 3; i >= 0; --i, v >>= 8) std::memcpy(out + 2 * i, &kHexPairs[2 * (v & 0xFF)], 2);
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
uint32_t ReadHexWordSlowly(std::string_view hex, size_t begin, size_t end) {
  if (end > hex.size()) end = hex.size();
  uint32_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    int digit = kHexValues[static_cast<unsigned char>(hex[i])];
    if (digit < 0) break;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

constexpr uint64_t kEachByte = 0x0101010101010101;

// The high bit of each byte of x that lies strictly between low and high (both at most
// 0x80); bytes with the high bit set never count.
constexpr uint64_t BytesBetween(uint64_t x, uint64_t low, uint64_t high) {
  uint64_t seven = x & (kEachByte * 0x7F);
  return (kEachByte * (0x7F + high) - seven) & ~x & (seven + kEachByte * (0x7F - low)) & (kEachByte * 0x80);
}

// The same for the 8 digits at `begin`: eight digits inside the text, the rule, are read
// at once as one 64-bit word.
uint32_t ReadHexWord(std::string_view hex, size_t begin) {
  if (begin + 8 > hex.size()) return ReadHexWordSlowly(hex, begin, begin + 8);
  uint64_t x;
  std::memcpy(&x, hex.data() + begin, 8);  // first digit in the lowest byte
  uint64_t digits = BytesBetween(x, '0' - 1, '9' + 1) | BytesBetween(x, 'A' - 1, 'F' + 1) |
                    BytesBetween(x, 'a' - 1, 'f' + 1);
  if (digits != kEachByte * 0x80) return ReadHexWordSlowly(hex, begin, begin + 8);
  // A digit's value is its low nibble, plus 9 for a letter (bit 6 set).
  uint64_t values = (x & (kEachByte * 0x0F)) + ((x >> 6) & kEachByte) * 9;
  // Pairs of digits into bytes, then the four bytes together, the first most significant.
  uint64_t pairs = ((values << 4) | (values >> 8)) & 0x00FF00FF00FF00FF;
  uint64_t quads = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFF;
  return __builtin_bswap32(static_cast<uint32_t>(quads | (quads >> 16)));
}

// The 32-bit words of a text's blocks: on the stack for the short texts that are the
// rule, on the heap beyond.
class Words {
 public:
  explicit Words(size_t blocks) : size_(2 * blocks) {
    if (size_ > kInline) {
      heap_.reset(new uint32_t[size_]);
      data_ = heap_.get();
    }
  }
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;

  uint32_t* data() { return data_; }
  const uint32_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t blocks() const { return size_ / 2; }
  uint32_t& operator[](size_t i) { return data_[i]; }
  uint32_t operator[](size_t i) const { return data_[i]; }

  // Up to this many blocks are held on the stack.
  static constexpr size_t kInlineBlocks = 16;  // 64 UTF-16 units

 private:
  static constexpr size_t kInline = 2 * kInlineBlocks;

  size_t size_;
  uint32_t inline_[kInline];
  uint32_t* data_ = inline_;
  std::unique_ptr<uint32_t[]> heap_;
};

// Enciphers plaintext given as 32-bit words (L and R of each block, zero-padded) into
// 16 digits per block.
void EncipherWords(const Blowfish& blowfish, Words& words, std::string* hex) {
  blowfish.EncryptBlocks(words.data(), words.blocks());
  hex->resize(16 * words.blocks());
  char* out = hex->data();
  for (size_t i = 0; i < words.size(); ++i) PutHex32(words[i], out + 8 * i);
}

// Reads groups of 16 digits into `words`, two for each block of the hex text.
void ReadHexWords(std::string_view hex, uint32_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) words[i] = ReadHexWord(hex, 8 * i);
}

// Deciphers groups of 16 digits into the words of their blocks.
void DecipherWords(const Blowfish& blowfish, std::string_view hex, Words& words) {
  ReadHexWords(hex, words.data(), words.size());
  blowfish.DecryptBlocks(words.data(), words.blocks());
}

size_t BlocksOfHex(std::string_view hex) { return (hex.size() + 15) / 16; }

// The deciphered units in `words` up to the first zero unit; in memory the words are
// the units in order.
void UnitsUpToZero(const uint32_t* words, size_t count, std::u16string* text) {
  size_t length = 0;
  for (size_t i = 0; i < count; ++i, length += 2) {
    if ((words[i] & 0xFFFF) == 0) break;
    if ((words[i] >> 16) == 0) {
      ++length;
      break;
    }
  }
  text->resize(length);
  std::memcpy(text->data(), words, length * sizeof(char16_t));
}

// Byte k of the little-endian byte sequence that the words stand for.
uint8_t ByteOf(const Words& words, size_t k) {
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
  // In memory that is the units in order, then zeros.
  Words words((plain.size() + 3) / 4);
  std::memset(words.data(), 0, words.size() * sizeof(uint32_t));
  if (!plain.empty()) std::memcpy(words.data(), plain.data(), plain.size() * sizeof(char16_t));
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
  Words words(BlocksOfHex(hex));
  DecipherWords(blowfish_, hex, words);
  UnitsUpToZero(words.data(), words.size(), text);
  return true;
}

void ValueCipher::DecipherEachFromHex(std::span<const std::string_view> hex, std::span<std::u16string> texts) const {
  for (size_t first = 0; first < hex.size();) {
    // A run of texts whose blocks fit the words on the stack, or one longer text alone.
    size_t end = first, blocks = 0;
    do {
      blocks += BlocksOfHex(hex[end++]);
    } while (end < hex.size() && blocks + BlocksOfHex(hex[end]) <= Words::kInlineBlocks);
    Words words(blocks);
    uint32_t* at = words.data();
    for (size_t i = first; i < end; ++i) {
      ReadHexWords(hex[i], at, 2 * BlocksOfHex(hex[i]));
      at += 2 * BlocksOfHex(hex[i]);
    }
    blowfish_.DecryptBlocks(words.data(), words.blocks());
    at = words.data();
    for (size_t i = first; i < end; ++i) {
      UnitsUpToZero(at, 2 * BlocksOfHex(hex[i]), &texts[i]);
      at += 2 * BlocksOfHex(hex[i]);
    }
    first = end;
  }
}

std::string ValueCipher::EncipherNarrowToHex(std::string_view plain) const {
  Words words((plain.size() + 7) / 8);
  std::fill(words.data(), words.data() + words.size(), 0);
  for (size_t i = 0; i < plain.size(); ++i)
    words[i / 4] |= uint32_t{static_cast<unsigned char>(plain[i])} << (8 * (i % 4));
  std::string hex;
  EncipherWords(blowfish_, words, &hex);
  return hex;
}

std::string ValueCipher::DecipherNarrowFromHex(std::string_view hex) const {
  if (hex.empty()) return {};
  Words words(BlocksOfHex(hex));
  DecipherWords(blowfish_, hex, words);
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
