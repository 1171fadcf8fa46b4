// Makes one temporary file in the folder that is its argument, prints its process ID and waits to be killed.

#include <cstdio>
#include <fstream>

#include <tsu/utf8.h>
#include <vorn/files/temp_file_host.h>
#include <vorn/threads/environment.h>

#include "support/test_process.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const vorn::test::TestProcess process;
  const auto host = vorn::create_temp_file_host(tsu::from_utf8(argv[1]));
  std::ofstream(tsu::to_utf8(host->createTempFileName(true, vorn::kNullGuid)).c_str()) << "x";
  std::printf("%d\n", static_cast<int>(vorn::current_pid()));
  std::fflush(stdout);
  vorn::Thread::sleep(60'000);
}
