#include <cstdio>

#include <vorn/scom/scom_process.h>
#include <vorn/threads/current.h>
#include <vorn/threads/process.h>

int main() {
  vorn::Process process;
  process.init();
  std::printf("Hello from platform version %s\n", vorn::current_process()->getVersion().c_str());
  process.term();
}
