// Times as text: the C run time's asctime form and the backup file stamp.
#pragma once

#include <cstdint>
#include <string>

// Local time as "Wed Jan 02 02:03:55 1980": 24 characters for four-digit years.
std::string AsctimeText(int64_t seconds);

// "Jan-02-02-03-55-1980": the asctime form with spaces and ":" made "-", without the
// weekday.
std::string BackupStamp(int64_t seconds);
