#pragma once
// The memo file beside a table: dBASE III and IV (.DBT) and FoxPro (.FPT) blocks, read by the
// block number a memo field stores. Only read: a DELETE never touches it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dbf/field.h"
#include "dbf/file.h"

namespace dbf {

class MemoFile {
  public:
    // The .FPT or .DBT (any case) beside tablePath; nullptr when there is none.
    static std::unique_ptr<MemoFile> Open(const std::string& tablePath,
                                          const std::string& tableName);

    // The block a memo field's stored bytes point to: ten digits, or Visual FoxPro's four binary
    // bytes. nullopt for a blank field or block 0 (no memo).
    static std::optional<uint32_t> BlockOf(std::string_view stored);

    // The memo's bytes. Raises Error when the block lies outside the file or is malformed.
    std::string Read(uint32_t block) const;

  private:
    MemoFile(File file, bool fox, std::string name);
    File file_;
    bool fox_;
    std::string name_;
    uint64_t size_ = 0;
    uint32_t blockSize_ = 512;
};

}  // namespace dbf
