#pragma once

#include <exception>
#include <source_location>

#include <vorn/base/source_place.h>

namespace vorn::editor {

/// Hands a failure that can't be passed on, because another one is on its way, to the tech log. Only exceptions of
/// the family can be logged; others are dropped.
void report_to_tech_log(std::exception_ptr failure,
                        const SourcePlace& place = std::source_location::current()) noexcept;

}  // namespace vorn::editor
