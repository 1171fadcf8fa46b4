#pragma once

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/io/url.h>
#include <vorn/base/strings.h>

// Configuration files: UTF-8 text of `key=value` lines, such as "conf.cfg" (see docs/formats/conf_cfg.md).
//
// The key is the text before the first '=', without white space at either end, and matches in any letter case; the
// value is all the rest of the line, as it stands. A line without '=' is ignored, and the first line of a key wins.
// There are no comments and no sections.
//
// The folders that are searched are settings of the process settings profile: "Dir/Conf", "Dir/ConfAdditonal" and
// "Dir/ConfCommon", and the folder that the key "ConfLocation" of the file in "Dir/Conf" names.

namespace vorn {

struct SCOM_Process;

/// The value of `key` in `file`. False, leaving `value` alone, when the file is missing or unreadable or has no such
/// key, or is no regular file (a pipe or a device), which is not waited for.
VORN_API bool read_setting_from_file(const URL& file, const WString& key, WString& value);

/// The value of `key` in the file named `fileName` in the configuration folders of the live `process`: that of
/// "Dir/Conf" first, then that of "Dir/ConfAdditonal", whose "ConfLocation" may then point to a last one. Empty when
/// no file has the key, or its value is empty.
VORN_API WString get_config_file_data(const char16_t* fileName, const char16_t* key, SCOM_Process* process);

/// Appends the URLs of the files that match `mask` in each configuration folder, each folder once; with `firstOnly`,
/// only the first that is found.
VORN_API void get_config_file_URL(const char16_t* mask, SCOM_Process* process, bool firstOnly, halvo::Vector<URL>& out);

}  // namespace vorn
