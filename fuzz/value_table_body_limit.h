#pragma once

#include <vector>

// Reading a stored table or tree costs memory in proportion to the body, so a run of these targets is held to far less
// memory than the others: libFuzzer takes the last of repeated flags.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args(*argv, *argv + *argc);
  static char limit[] = "-rss_limit_mb=512";
  args.push_back(limit);
  args.push_back(nullptr);
  *argv = args.data();
  *argc = static_cast<int>(args.size()) - 1;
  return 0;
}
