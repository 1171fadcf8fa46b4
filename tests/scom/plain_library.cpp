// A library that is no component.

extern "C" [[gnu::visibility("default")]] int plain_function() { return 0; }
