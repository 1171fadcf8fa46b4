#include "buffers/string_chunk.h"

#include <halvo/buffer_pool.h>
#include <halvo/memory.h>

namespace vorn {

StringChunk::StringChunk(size_t capacity) : capacity_(capacity) {
  halvo::BufferPool* const pool = halvo::find_buffer_pool(bytes());
  data_ = static_cast<char16_t*>(pool ? pool->alloc() : halvo_new(bytes()));
}

StringChunk::~StringChunk() {
  if (!data_) return;
  if (halvo::BufferPool* const pool = halvo::find_buffer_pool(bytes())) {
    pool->free(data_);
  } else {
    halvo_delete_size(data_, bytes());
  }
}

}  // namespace vorn
