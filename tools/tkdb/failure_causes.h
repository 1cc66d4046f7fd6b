// The causes of tkdb's failures in words ("the password is wrong"), told from the
// status and, where the status stands for several causes, from a look at the file
// itself: tkdb runs as the same user as the server and sees the same files. Each gives
// "" when it has no words for the status, and then only the code is printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

// A failure to reach the connection manager: the server not registered, its program
// missing or not starting.
std::string ServerCause(HRESULT hr);

// A failed open (`create` false) or create of the database at the absolute `path`.
// `error_info` is the system code the server gave for a failed create.
std::string OpenCause(HRESULT hr, const std::string& path, bool create, uint32_t error_info,
                      bool password_empty);

// A failed key operation on the key path `key`.
std::string KeyCause(HRESULT hr, std::string_view key);

// True when `key` has an empty component ("Userdata//x"), which the server would take
// as a key of its own. One leading and one trailing "/" are no component.
bool HasEmptyComponent(std::string_view key);
