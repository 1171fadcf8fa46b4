#pragma once

/// Marks what libvornmod exports. Everything else in it is hidden.
#define VORN_API __attribute__((visibility("default")))
