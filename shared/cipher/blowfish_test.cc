/*
 * Checks Blowfish against published answers and against itself. For the vectors, HexBytes makes
 * the key, CheckVector reads the block as two 32-bit words, and BlockHex turns each result back
 * into text for comparing. The other tests cover what the vectors don't: an empty key, several
 * blocks in one call, and how much of a long key counts. SetKey has to come before any encryption
 * or decryption, since it builds the tables that both use.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shared/cipher/value_cipher.h"

namespace {

std::vector<uint8_t> HexBytes(std::string_view hex) {
  std::vector<uint8_t> bytes;
  // Two digits make a byte, so F0E1 gives 0xF0 and 0xE1; the bound on i + 1 drops a lone last
  // digit.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

std::string BlockHex(uint32_t left, uint32_t right) {
  // Room for 16 digits and the terminating NUL. The 08 in the format keeps leading zeros, without
  // which a block such as 014933E0CDAFF6E4 would come out a digit short.
  char text[17];
  std::snprintf(text, sizeof(text), "%08X%08X", left, right);
  return text;
}

// All three are hexadecimal. plain and cipher need exactly 16 upper-case digits, because they are
// compared as text with what BlockHex prints; the key may be any whole number of bytes.
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// The published vectors write blocks big-endian: L is the first four bytes.
void CheckVector(const Vector& v) {
  // Names the failing vector, as all vectors go through the same lines.
  SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
  std::vector<uint8_t> key = HexBytes(v.key);
  Blowfish blowfish;
  blowfish.SetKey(key.data(), key.size());
  std::string plain = v.plain;
  uint32_t left = std::stoul(plain.substr(0, 8), nullptr, 16);
  uint32_t right = std::stoul(plain.substr(8, 8), nullptr, 16);
  blowfish.Encrypt(left, right);
  EXPECT_EQ(BlockHex(left, right), v.cipher);
  // Both calls work in place, so this starts from the ciphertext just made and has to lead back to
  // the plaintext.
  blowfish.Decrypt(left, right);
  EXPECT_EQ(BlockHex(left, right), v.plain);
}

// Eric Young's ECB set (taken from the DES validation tests), without its repeated first line.
const Vector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// The same set's variable key length vectors: 1 to 24 bytes of one key, one block.
const Vector kKeyLengthVectors[] = {
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
    {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
    {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
    {"F0E1D2C3B4", "FEDCBA9876543210", "B39E44481BDB1E6E"},
    {"F0E1D2C3B4A5", "FEDCBA9876543210", "9457AA83B1928C0D"},
    {"F0E1D2C3B4A596", "FEDCBA9876543210", "8BB77032F960629D"},
    {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
    {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
    {"F0E1D2C3B4A596877869", "FEDCBA9876543210", "122BA70B3AB64AE0"},
    {"F0E1D2C3B4A5968778695A", "FEDCBA9876543210", "3A833C9AFFC537F6"},
    {"F0E1D2C3B4A5968778695A4B", "FEDCBA9876543210", "9409DA87A90F6BF2"},
    {"F0E1D2C3B4A5968778695A4B3C", "FEDCBA9876543210", "884F80625060B8B4"},
    {"F0E1D2C3B4A5968778695A4B3C2D", "FEDCBA9876543210", "1F85031C19E11968"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E", "FEDCBA9876543210", "79D9373A714CA34F"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F00", "FEDCBA9876543210", "03429E838CE2D14B"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011", "FEDCBA9876543210", "A4299E27469FF67B"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F001122", "FEDCBA9876543210", "AFD5AED1C1BC96A8"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F00112233", "FEDCBA9876543210", "10851C0E3858DA9F"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344", "FEDCBA9876543210", "E6F51ED79B9DB21F"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F001122334455", "FEDCBA9876543210", "64A6E14AFD36B46F"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F00112233445566", "FEDCBA9876543210", "80C7D7D45A5479AD"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(BlowfishTest, PublishedEcbVectors) {
  for (const Vector& v : kEcbVectors) CheckVector(v);
}

// SetKey repeats these short keys, and the repeat can begin inside a word: F0E1D2C3B4 gives the
// words F0E1D2C3, B4F0E1D2 and so on. The eight-byte keys of the other set start again only at a
// word boundary, so they don't try this.
TEST(BlowfishTest, PublishedVariableKeyLengthVectors) {
  for (const Vector& v : kKeyLengthVectors) CheckVector(v);
}

TEST(BlowfishTest, EmptyKeyIsZeroBytes) {
  Blowfish blowfish;
  // A null pointer is allowed with length 0, because SetKey then points to a byte of its own
  // before it reads the key.
  blowfish.SetKey(nullptr, 0);
  uint32_t left = 0, right = 0;
  blowfish.Encrypt(left, right);
  EXPECT_EQ(BlockHex(left, right), "4EF997456198DD78");  // the all-zero key's published answer
}

// Several blocks go through the rounds side by side; each must come out as on its own.
TEST(BlowfishTest, BlocksTogetherMatchBlocksAlone) {
  Blowfish blowfish;
  const uint8_t key[] = {'s', 'i', 'd', 'e'};
  blowfish.SetKey(key, sizeof key);
  // One to nine blocks reach each path of EncryptBlocks and DecryptBlocks: 4 is one group of four,
  // 7 is a group of four, a pair and a single block, and 9 is two groups of four and a single
  // block.
  for (size_t blocks = 1; blocks <= 9; ++blocks) {
    std::vector<uint32_t> words(2 * blocks);
    // The multiplier is odd, so the words stay distinct after the cut to 32 bits, and a block
    // written in another's place would show.
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint32_t>(0x9E3779B9u * (i + 1));
    std::vector<uint32_t> alone = words, together = words;
    for (size_t b = 0; b < blocks; ++b) blowfish.Encrypt(alone[2 * b], alone[2 * b + 1]);
    blowfish.EncryptBlocks(together.data(), blocks);
    EXPECT_EQ(together, alone) << blocks << " blocks";
    blowfish.DecryptBlocks(together.data(), blocks);
    EXPECT_EQ(together, words) << blocks << " blocks";
  }
}

// The schedule takes 72 key bytes: the 72nd still matters, the 73rd no longer does.
TEST(BlowfishTest, ReadsExactly72KeyBytes) {
  // Eight bytes more than the schedule reads, which leaves a tail whose changes must not matter.
  std::vector<uint8_t> key(80);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
  auto encrypt = [](const std::vector<uint8_t>& k) {
    Blowfish blowfish;
    blowfish.SetKey(k.data(), k.size());
    uint32_t left = 0x01234567, right = 0x89ABCDEF;
    blowfish.Encrypt(left, right);
    return BlockHex(left, right);
  };
  std::string base = encrypt(key);

  std::vector<uint8_t> tail_changed = key;
  for (size_t i = 72; i < tail_changed.size(); ++i) tail_changed[i] ^= 0xFF;
  EXPECT_EQ(encrypt(tail_changed), base);
  // Cut to 72 bytes, the key fills the 18 words in exactly one pass, with no repetition.
  EXPECT_EQ(encrypt(std::vector<uint8_t>(key.begin(), key.begin() + 72)), base);

  std::vector<uint8_t> last_changed = key;
  // Index 71 is the 72nd byte, the low byte of the last of the 18 words; one flipped bit there
  // must change the encrypted block.
  last_changed[71] ^= 0x01;
  EXPECT_NE(encrypt(last_changed), base);
}

}  // namespace
