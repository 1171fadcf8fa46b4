// Stands in for libFuzzer: runs a fuzz target once on each file of a folder.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzzer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " SEED-FOLDER\n";
    return EXIT_FAILURE;
  }
  int replayed = 0;
  for (const auto& seed : std::filesystem::directory_iterator(argv[1])) {
    std::cout << seed.path().filename().string() << std::endl;
    std::ifstream file(seed.path(), std::ios::binary);
    const std::vector<uint8_t> input{std::istreambuf_iterator<char>(file), {}};
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++replayed;
  }
  return replayed > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
