#pragma once

/// Exports a piece of the platform layer that tests use to stand in for the system. It is no part of the public
/// interface.
#define VORN_TEST_SEAM __attribute__((visibility("default")))
