// For tests of programs that write pictures: the size a PNG file says it has.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The width and height from the file's header chunk; false when the file is no PNG
// (missing, too short, or without the PNG signature and IHDR chunk first).
inline bool ReadPngSize(const std::string& path, uint32_t* width, uint32_t* height) {
  unsigned char header[24];
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(header), sizeof(header))) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (int i = 0; i < 8; ++i) {
    if (header[i] != kSignature[i]) return false;
  }
  if (std::string(reinterpret_cast<char*>(header) + 12, 4) != "IHDR") return false;
  auto big_endian = [&](int at) {
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) | (uint32_t{header[at + 2]} << 8) |
           header[at + 3];
  };
  *width = big_endian(16);
  *height = big_endian(20);
  return true;
}
