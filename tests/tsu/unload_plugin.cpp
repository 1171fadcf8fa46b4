/*
 * Exports exit callback registration under a plain C name for dlsym.
 */
#include <tsu/thread_exit.h>

extern "C" VORN_API void add_exit_callback(void (*callback)()) { tsu::add_thread_exit_callback(callback); }
