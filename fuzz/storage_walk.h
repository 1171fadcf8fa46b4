#pragma once

#include <vorn/errors/exceptions.h>
#include <vorn/errors/io_exception.h>

#include "fuzzer.h"
#include "support/storages.h"
#include "support/test_process.h"

namespace vorn::fuzz {

/// Reads the input as a list of binary parts, through both kinds of part file in turn. What can be read must survive
/// being written and read again, and no part may be longer than the input.
inline void walk_storage(test::StorageForm form, std::string_view input) {
  static const test::TestProcess process;

  const auto readParts = [form](std::string_view bytes) {
    const auto storage = test::open_storage(form, bytes);
    std::vector<std::string> parts;
    storage->listStream()->getBeginOfList();
    do {
      const InterfacePtr<IFile> part = parts.size() % 2 ? storage->forwardOnlyBinFile() : storage->binaryPartFile();
      parts.push_back(test::read_rest(part.get()));
      require(parts.back().size() <= bytes.size());
    } while (storage->listStream()->getComma());
    storage->listStream()->getEndOfList();
    return parts;
  };

  std::vector<std::string> parts;
  try {
    parts = readParts(input);
  } catch (const ListStreamException&) {
    return;
  } catch (const IOException&) {
    return;  // The list text is not in its encoding.
  }

  require(parts == readParts(test::stored_bytes(form, [&](IOutPersistenceStorage& storage) {
            storage.listStream()->putBeginOfList();
            for (const std::string& part : parts) test::write_bytes(storage.binaryPartFile().get(), part);
            storage.listStream()->putEndOfList();
          })));
}

}  // namespace vorn::fuzz
