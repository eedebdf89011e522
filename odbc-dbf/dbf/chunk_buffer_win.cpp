#include <mutex>
#include <utility>
#include <vector>

#include "dbf/chunk_buffer.h"
#include "dbf/slim_lock_win.h"

namespace dbf {

namespace {

// A few scans at a time per statement (one per part, and the inner side of a join).
constexpr size_t kKept = 16;

struct Spare {
    SlimLock lock;
    std::vector<std::pair<size_t, std::unique_ptr<char[]>>> buffers;
};

Spare& Kept() {
    static Spare spare;
    return spare;
}

}  // namespace

ChunkBuffer::ChunkBuffer(size_t bytes) : size_(bytes) {
    {
        Spare& spare = Kept();
        const std::lock_guard<SlimLock> hold(spare.lock);
        for (auto it = spare.buffers.rbegin(); it != spare.buffers.rend(); ++it)
            if (it->first >= bytes) {
                size_ = it->first;
                data_ = std::move(it->second);
                spare.buffers.erase(std::next(it).base());
                return;
            }
    }
    data_ = std::make_unique_for_overwrite<char[]>(bytes);
}

ChunkBuffer::~ChunkBuffer() {
    Spare& spare = Kept();
    const std::lock_guard<SlimLock> hold(spare.lock);
    if (spare.buffers.size() < kKept) spare.buffers.emplace_back(size_, std::move(data_));
}

}  // namespace dbf
