#pragma once
// The buffer a scan reads its chunks of records into.
#include <cstddef>
#include <memory>

namespace dbf {

class ChunkBuffer {
  public:
#ifdef _WIN32
    // Wine's heap gives a large block's pages back when it is freed, so a buffer per scan costs a
    // page fault on each page every time: freed buffers are kept for the next scan.
    explicit ChunkBuffer(size_t bytes);
    ~ChunkBuffer();
#else
    explicit ChunkBuffer(size_t bytes) : data_(std::make_unique_for_overwrite<char[]>(bytes)) {}
#endif
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    char* get() const {
        return data_.get();
    }

  private:
    std::unique_ptr<char[]> data_;
#ifdef _WIN32
    size_t size_ = 0;
#endif
};

}  // namespace dbf
