#pragma once

#include <memory>

#include <tsu/export.h>
#include <vorn/base/io/file.h>
#include <vorn/streams/stream_filter.h>

namespace vorn {

/// Files that compress into `file`, or decompress from it, through a pooled filter.
///
///     const auto packed = make_zstd_output_stream_file(file);
///     packed->write(data, size);
///     packed->close();
///
/// read(), write() and flush() raise every failure as a FileException; close() raises the filter's own errors. The last
/// release closes the file too, but can't report a failure.
VORN_API InterfacePtr<IClosableFile> make_zstd_output_stream_file(IFile* file);
VORN_API InterfacePtr<IClosableFile> make_zstd_input_stream_file(IFile* file);
VORN_API InterfacePtr<IClosableFile> make_lz4_output_stream_file(IFile* file);
VORN_API InterfacePtr<IClosableFile> make_lz4_input_stream_file(IFile* file);

using ZstdOutputFilter = tsu::OutputIOStreamFilter<tsu::filters::ZSTD>;
using ZstdInputFilter = tsu::InputIOStreamFilter<tsu::filters::ZSTD>;
using Lz4OutputFilter = tsu::OutputIOStreamFilter<tsu::filters::LZ4>;
using Lz4InputFilter = tsu::InputIOStreamFilter<tsu::filters::LZ4>;

/// Take a filter from the pool of its type. Thread-safe.
VORN_API std::unique_ptr<ZstdOutputFilter> acquire_zstd_output_stream_filter();
VORN_API std::unique_ptr<ZstdInputFilter> acquire_zstd_input_stream_filter();
VORN_API std::unique_ptr<Lz4OutputFilter> acquire_lz4_output_stream_filter();
VORN_API std::unique_ptr<Lz4InputFilter> acquire_lz4_input_stream_filter();

/// Give a closed filter back. Thread-safe.
VORN_API void release_zstd_output_stream_filter(std::unique_ptr<ZstdOutputFilter> filter);
VORN_API void release_zstd_input_stream_filter(std::unique_ptr<ZstdInputFilter> filter);
VORN_API void release_lz4_output_stream_filter(std::unique_ptr<Lz4OutputFilter> filter);
VORN_API void release_lz4_input_stream_filter(std::unique_ptr<Lz4InputFilter> filter);

}  // namespace vorn
