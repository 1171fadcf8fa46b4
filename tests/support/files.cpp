/*
 * Implements a file kept in a string, a wrapper that injects faults, and a comparison that drives
 * a file and the model alike. One seed sets each operation and its data, so perform, run once on
 * either file, must return the same text; the model's answer is the expected one.
 */
#include "support/files.h"

#include <algorithm>
#include <random>

#include <vorn/errors/file_exception.h>

namespace vorn::test {

size_t ModelFile::read(void* buffer, size_t count) {
  // string::copy throws when the position lies beyond the end, which a seek can reach.
  if (position >= bytes.size()) return 0;
  count = bytes.copy(static_cast<char*>(buffer), count, position);
  position += count;
  return count;
}

void ModelFile::write(const void* buffer, size_t count) {
  // resize fills the gap with zeros: writing 2 bytes at 5 to a file of 3 gives 7 bytes, with zeros
  // at 3 and 4.
  if (position + count > bytes.size()) bytes.resize(position + count);
  std::copy_n(static_cast<const char*>(buffer), count, bytes.data() + position);
  position += count;
}

uint64_t ModelFile::seek(int64_t offset, SeekOrigin origin) {
  const uint64_t from = origin == SeekOrigin::Current ? position : origin == SeekOrigin::End ? bytes.size() : 0;
  return position = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(from) + offset));
}

uint64_t ModelFile::setEOF() {
  bytes.resize(position);
  return position;
}

void* FaultyFile::queryOther(const IID& iid) {
  return iid == IFileEx::kIid && faults_.seekable ? InterfacePtr<IFileEx>(this).detach() : nullptr;
}

size_t FaultyFile::read(void* buffer, size_t count) { return call()->read(buffer, std::min(count, faults_.maxRead)); }

IFileEx* FaultyFile::call() {
  // The number is taken before the check, so a failed call counts as well and hasFailed() turns
  // true.
  const uint64_t call = calls_++;
  if (call == faults_.failAt || (faults_.dies && call > faults_.failAt)) {
    throw FileException(FileError::DeviceFull, url());
  }
  return inner_.get();
}

std::string read_rest(IFile* file, size_t pieceSize) {
  std::string bytes;
  std::string piece(pieceSize, '\0');
  while (const size_t count = file->read(piece.data(), pieceSize)) bytes.append(piece, 0, count);
  return bytes;
}

std::string random_bytes(size_t count, uint32_t seed) {
  std::minstd_rand random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() >> 8);
  return bytes;
}

namespace {

/// Performs the operation that `seed` selects, and returns all that the caller sees of it.
std::string perform(IFileEx* file, uint32_t seed) {
  constexpr size_t kScales[] = {4, 300, 20000};
  constexpr SeekOrigin kOrigins[] = {SeekOrigin::Begin, SeekOrigin::Current, SeekOrigin::End};
  std::minstd_rand random(seed);
  const size_t scale = kScales[random() % std::size(kScales)];
  const size_t count = 1 + random() % scale;
  const auto choice = random() % 16;
  if (choice < 5) {
    std::string bytes(count, '\0');
    bytes.resize(read_fully(file, bytes.data(), count));
    return "read " + bytes;
  }
  if (choice < 10) {
    write_bytes(file, random_bytes(count, seed));
    return "write";
  }
  if (choice < 15) {
    // With scale 300 the offset lies between -199 and 100, so more seeks lead back than forward.
    const int64_t offset = static_cast<int64_t>(count) - static_cast<int64_t>(scale * 2 / 3);
    return "seek " + std::to_string(file->seek(offset, kOrigins[random() % std::size(kOrigins)]));
  }
  return "setEOF " + std::to_string(file->setEOF());
}

}  // namespace

std::string compare_with_model(IFileEx* file, uint32_t seed, int steps) {
  const auto model = make<ModelFile>();
  std::mt19937 random(seed);
  for (int step = 0; step < steps; ++step) {
    const auto operation = static_cast<uint32_t>(random());
    const std::string expected = perform(model.get(), operation);
    if (perform(file, operation) != expected) {
      // A read's answer can hold 20000 bytes, so the message keeps just the first 20 characters.
      return "step " + std::to_string(step) + " differs from: " + expected.substr(0, 20);
    }
  }
  // Comparing the whole contents finds damage that no random read came across.
  file->seek(0, SeekOrigin::Begin);
  return read_rest(file) == model->bytes ? "" : "the final contents differ";
}

}  // namespace vorn::test
