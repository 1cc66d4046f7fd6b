// Names of the status codes that tkdb reports: the database server's DBE_ codes and
// the platform codes a call can fail with.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/hresult.h"

// The code's name, or "UNKNOWN" for a code not in the table.
std::string_view ErrorName(HRESULT hr);
// "NAME (0x8063000D)", as tkdb prints failures.
std::string DescribeError(HRESULT hr);
// The cause of a failure in words: the system's text for a Windows code that stands
// for a system error ("no space left on device"), else DescribeError.
std::string DescribeCause(HRESULT hr);
