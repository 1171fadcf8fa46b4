// Unloads the module while another thread still has an exit callback, then lets that thread end.

#include <cstdlib>
#include <latch>
#include <thread>

#include <dlfcn.h>

int main(int /*count*/, char** arguments) {
  void* const plugin = dlopen(arguments[1], RTLD_NOW);
  if (!plugin) return EXIT_FAILURE;
  const auto addCallback = reinterpret_cast<void (*)(void (*)())>(dlsym(plugin, "add_exit_callback"));

  std::latch added(1);
  std::latch unloaded(1);
  const std::jthread survivor([&] {
    addCallback([] {});
    added.count_down();
    unloaded.wait();
  });
  added.wait();
  dlclose(plugin);
  unloaded.count_down();
}
