#pragma once

/// Marks what libhalvomod exports. Everything else in it is hidden.
#define HALVO_API __attribute__((visibility("default")))
