// The content walker's and downloader's view of an address, through the system's URL
// cracker: its host, and the name of the file it points at. Any thread.
#pragma once

#include <optional>
#include <string>

struct SplitAddress {
  std::string host;
  std::string path;  // without the query
  std::string name;  // the file name the path ends in; may be empty
};

// The parts of `address`; nothing when it cannot be cracked (or a part does not fit
// the cracker's 1024-byte buffers). The name is what follows the last \ / = ? & ~ or +
// of the path; a path with none of them after its first character gives all but that
// first character, and an empty path an empty name.
std::optional<SplitAddress> SplitUrl(const std::string& address);
// The host of `address`; nothing when it cannot be cracked or has no host.
std::optional<std::string> HostOfUrl(const std::string& address);
// The name of SplitUrl alone; nothing when the address cannot be cracked.
std::optional<std::string> FileNameOfUrl(const std::string& address);
