#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include <vorn/base/io/list_stream.h>
#include <vorn/errors/exceptions.h>
#include <vorn/numeric/numeric.h>

#include "fuzzer.h"
#include "support/files.h"

namespace vorn::fuzz {

/// The input of a list fuzzer: a line with a character for each call, and then the stream.
struct ListInput {
  explicit ListInput(std::string_view input) : calls(input.substr(0, input.find('\n'))), stream(input) {
    stream.remove_prefix(std::min(input.size(), calls.size() + 1));
  }

  std::string_view calls;
  std::string_view stream;
};

inline void make_call(ListInStream& in, char call) {
  WString text;
  char16_t units[5];
  char bytes[5];
  switch (call) {
    case '{':
      return in.getBeginOfList();
    case '}':
      return in.getEndOfList();
    case ',':
      in.getComma();
      return;
    case 'b':
      in.next<bool>();
      return;
    case 'c':
      in.next<int8_t>();
      return;
    case 'i':
      in.next<int32_t>();
      return;
    case 'l':
      in.next<int64_t>();
      return;
    case 'u':
      in.next<uint64_t>();
      return;
    case 'f':
      in.next<float>();
      return;
    case 'd':
      in.next<double>();
      return;
    case 'n':
      in.next<Numeric>();
      return;
    case 'g':
      in.next<GUID>();
      return;
    case 's':
      return in.get(text);
    case 'S':
      return in.get(units, std::size(units));
    case 'y':
      in.next<CString>();
      return;
    case 'Y':
      return in.get(bytes, sizeof bytes);
    case 'F':
      return in.get(make<test::ModelFile>().get());
    case 'K':
      return in.skipAndSaveListContent(text);
    default:
      return in.skipListContent();
  }
}

/// Makes the calls, and checks that skipping ends alike with and without saving. `read(function)` calls the function
/// with a new list stream over the input, and returns what is left unread.
void exercise_list_reader(std::string_view calls, auto read) {
  const auto attempt = [&](std::string_view script) {
    bool failed = false;
    const auto rest = read([&](ListInStream& in) {
      try {
        for (const char call : script) make_call(in, call);
      } catch (const ListStreamException&) {
        failed = true;
      }
    });
    return std::pair(failed, rest);
  };
  attempt(calls);
  require(attempt("k") == attempt("K"));
}

}  // namespace vorn::fuzz
