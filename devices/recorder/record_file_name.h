#pragma once
#include <ctime>
#include <functional>
#include <string>

#include "devices/recorder/format/s_io_file.h"

// Record files are named from the local time of their start:
// prefix + "DDMM-hhmm-ss." + extension.
namespace s_core::s_recorder {

// The clock a writer reads the local time from; tests give a fixed one.
using t_local_clock = std::function<std::tm()>;
std::tm local_time_now();

// The name of a file started at `t`; attempt n > 0 adds "_n" before the
// extension.
std::wstring record_file_name(const std::wstring& prefix, const std::tm& t, const std::wstring& ext,
                              unsigned attempt);

// Creates a new file under the name for `t`, never opening one that exists:
// a start within the same second as an earlier one (an automatic restart)
// takes the next free "_n" name. False, with file.error() set, when no name
// can be created.
bool create_record_file(s_io_file& file, const std::wstring& prefix, const std::tm& t,
                        const std::wstring& ext, std::wstring& name);

} // namespace s_core::s_recorder
