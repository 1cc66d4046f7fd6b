// The Blowfish core against OpenSSL's, block by block and key schedule by key schedule,
// and the value cipher with and without its per-thread cache.
#include <benchmark/benchmark.h>

// OpenSSL 3 deprecates its low-level Blowfish calls; they are exactly the baseline wanted.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

#include <string>

#include "bench/goals.h"
#include "shared/cipher/value_cipher.h"

namespace {

const uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                          0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};

// Both cores must give the same block under the same key, or the comparison means nothing.
bool CoresAgree() {
  Blowfish ours;
  ours.SetKey(kKey, sizeof(kKey));
  BF_KEY theirs;
  BF_set_key(&theirs, sizeof(kKey), kKey);
  uint32_t left = 0x01234567, right = 0x89ABCDEF;
  ours.Encrypt(left, right);
  BF_LONG data[2] = {0x01234567, 0x89ABCDEF};
  BF_encrypt(data, &theirs);
  return left == data[0] && right == data[1];
}

// Each block's output is the next one's input, so no encryption can be skipped or overlapped.
void BM_BlowfishEncryptBlock(benchmark::State& state) {
  if (!CoresAgree()) return state.SkipWithError("our Blowfish disagrees with OpenSSL's");
  Blowfish blowfish;
  blowfish.SetKey(kKey, sizeof(kKey));
  uint32_t left = 0x01234567, right = 0x89ABCDEF;
  for (auto _ : state) {
    blowfish.Encrypt(left, right);
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
  }
}
BENCHMARK(BM_BlowfishEncryptBlock);

void BM_OpenSslBfEncrypt(benchmark::State& state) {
  BF_KEY key;
  BF_set_key(&key, sizeof(kKey), kKey);
  BF_LONG data[2] = {0x01234567, 0x89ABCDEF};
  for (auto _ : state) {
    BF_encrypt(data, &key);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_OpenSslBfEncrypt);

void BM_BlowfishSetKey(benchmark::State& state) {
  Blowfish blowfish;
  for (auto _ : state) {
    blowfish.SetKey(kKey, sizeof(kKey));
    benchmark::DoNotOptimize(blowfish);
  }
}
BENCHMARK(BM_BlowfishSetKey);

void BM_OpenSslBfSetKey(benchmark::State& state) {
  BF_KEY key;
  for (auto _ : state) {
    BF_set_key(&key, sizeof(kKey), kKey);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_OpenSslBfSetKey);

// A typical stored value under a typical key: with the cache a repeated key costs only
// the blocks; without it every call pays a key schedule as well.
void EncipherValue(benchmark::State& state, bool cache) {
  SetCipherCacheEnabled(cache);
  const std::u16string key = u"correct horse battery";
  const std::u16string value = u"https://example.org/login?user=someone";
  for (auto _ : state) benchmark::DoNotOptimize(EncipherToHex(key, value));
  SetCipherCacheEnabled(true);
}

void BM_EncipherToHexCached(benchmark::State& state) { EncipherValue(state, true); }
BENCHMARK(BM_EncipherToHexCached);

void BM_EncipherToHexUncached(benchmark::State& state) { EncipherValue(state, false); }
BENCHMARK(BM_EncipherToHexUncached);

}  // namespace

TAVISKO_GOAL("cipher_block", "BM_BlowfishEncryptBlock", "BM_OpenSslBfEncrypt", 1.3);
TAVISKO_GOAL("key_schedule", "BM_BlowfishSetKey", "BM_OpenSslBfSetKey", 1.3);
