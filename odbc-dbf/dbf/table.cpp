#include "dbf/table.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "dbf/error.h"

namespace dbf {

namespace {

constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kDescriptorSize = 32;
constexpr size_t kBufferBytes = 256 << 10;  // stays in a core's own cache while it is read
constexpr uint64_t kWindowBytes = 1 << 20;

uint32_t Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

}  // namespace

Table::Table(const std::string& path, const std::string& name, Access access,
             const FileOpener& open)
    : name_(name), path_(path), writable_(access == Access::Write) {
    const File::Mode mode = writable_ ? File::Mode::ReadWrite : File::Mode::Read;
    file_ = open ? open(path, name, mode) : OpenFile(path, name, mode);
    // Lock before reading the header so the record count cannot change under a writer.
    if (writable_ && !file_->TryLockExclusive())
        throw Error("HY000", "table " + name + " is in use");

    auto corrupt = [&](const std::string& fault) {
        return Error("HY000", "table " + name_ + " is damaged: " + fault);
    };
    const uint64_t size = file_->Size();
    unsigned char head[kHeaderSize];
    if (size < kHeaderSize || file_->ReadAt(0, head, kHeaderSize) != kHeaderSize)
        throw corrupt("the file is shorter than a table header");
    version_ = head[0];
    recordCount_ = Le32(head + 4);
    headerLength_ = Le16(head + 8);
    recordLength_ = Le16(head + 10);
    if (headerLength_ < kHeaderSize + 1 || headerLength_ > size)
        throw corrupt("header length " + std::to_string(headerLength_) + " does not fit the file");

    std::string header(headerLength_ - kHeaderSize, '\0');
    if (file_->ReadAt(kHeaderSize, header.data(), header.size()) != header.size())
        throw corrupt("the header is cut short");
    uint32_t offset = 1;
    size_t pos = 0;
    bool terminated = false;
    while (pos < header.size()) {
        if (header[pos] == '\x0D') {
            terminated = true;
            break;
        }
        if (pos + kDescriptorSize > header.size()) break;
        const auto* d = reinterpret_cast<const unsigned char*>(header.data() + pos);
        Field f;
        const char* rawName = reinterpret_cast<const char*>(d);
        f.name.assign(rawName, strnlen(rawName, 11));
        for (char& c : f.name) c = Upper(c);
        f.type = Upper(static_cast<char>(d[11]));
        f.width = d[16];
        f.decimals = d[17];
        if (f.type == 'C') f.width |= d[17] << 8, f.decimals = 0;  // Clipper's long text fields
        if (f.width == 0) throw corrupt("field " + f.name + " has length 0");
        f.offset = offset;
        offset += static_cast<uint32_t>(f.width);
        fields_.push_back(std::move(f));
        pos += kDescriptorSize;
    }
    if (!terminated) throw corrupt("the field descriptors do not end within the header length");
    if (fields_.empty()) throw corrupt("no fields");
    if (offset != recordLength_)
        throw corrupt("record length " + std::to_string(recordLength_) +
                      " differs from the fields' total " + std::to_string(offset));
    const uint64_t whole = (size - headerLength_) / recordLength_;
    if (recordCount_ > whole)
        throw corrupt("the header counts " + std::to_string(recordCount_) +
                      " records but the file holds " + std::to_string(whole));
}

int Table::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (EqualsNoCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void Table::Scan(const std::function<bool(uint32_t, const char*)>& visit) const {
    ScanChunks([&](uint32_t first, uint32_t n, const char* rec) {
        for (uint32_t i = 0; i < n; ++i, rec += recordLength_)
            if (*rec != '*' && !visit(first + i, rec)) return false;
        return true;
    });
}

void Table::ScanChunks(const std::function<bool(uint32_t, uint32_t, const char*)>& visit,
                       uint32_t from, uint32_t to) const {
    to = std::min(to, recordCount_);
    if (from >= to) return;
    const uint32_t perChunk =
        std::min(to - from, std::max<uint32_t>(1, kBufferBytes / recordLength_));
    const auto buffer =
        std::make_unique_for_overwrite<char[]>(static_cast<size_t>(perChunk) * recordLength_);
    for (uint32_t first = from; first < to; first += perChunk) {
        const uint32_t n = std::min(perChunk, to - first);
        const size_t bytes = static_cast<size_t>(n) * recordLength_;
        if (file_->ReadAt(RecordOffset(first), buffer.get(), bytes) != bytes)
            throw Error("HY000", "table " + name_ + " became shorter while it was read");
        if (!visit(first, n, buffer.get())) return;
    }
}

void Table::Read(uint32_t recno, std::string& out) const {
    out.resize(recordLength_);
    if (recno >= recordCount_ ||
        file_->ReadAt(RecordOffset(recno), out.data(), recordLength_) != recordLength_)
        throw Error("HY000", "table " + name_ + " became shorter while it was read");
}

void Table::MarkDeleted(const std::vector<uint32_t>& recnos) {
    if (!writable_) throw Error("HY000", "table " + name_ + " is open for reading only");
    if (recnos.empty()) return;
    if (recnos.back() >= recordCount_)
        throw Error("HY000", "table " + name_ + ": no record " + std::to_string(recnos.back()));
    // The flags go out a window of pages at a time, so that a failure can say how far it got.
    std::vector<uint64_t> offsets;
    size_t done = 0;
    try {
        while (done < recnos.size()) {
            const uint64_t start = RecordOffset(recnos[done]);
            offsets.clear();
            size_t j = done;
            while (j < recnos.size() && RecordOffset(recnos[j]) - start < kWindowBytes)
                offsets.push_back(RecordOffset(recnos[j++]));
            file_->SetBytes(offsets.data(), offsets.size(), '*');
            done = j;
        }
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const unsigned char date[3] = {static_cast<unsigned char>(local.tm_year % 256),
                                       static_cast<unsigned char>(local.tm_mon + 1),
                                       static_cast<unsigned char>(local.tm_mday)};
        file_->WriteAt(1, date, sizeof date);
        file_->Sync();
    } catch (const Error& e) {
        const std::string marked = std::to_string(done) + " of " + std::to_string(recnos.size());
        throw Error(e.sqlstate(),
                    std::string(e.what()) + " (" + marked +
                        (done == recnos.size() ? " records marked deleted, perhaps not on disk)"
                                               : " records marked deleted before the failure)"));
    }
}

}  // namespace dbf
