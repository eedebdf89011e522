#include "dbf/table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>

#include "dbf/ascii.h"
#include "dbf/chunk_buffer.h"
#include "dbf/codepage.h"
#include "dbf/parts.h"
#include "error/error.h"

namespace dbf {

namespace {

constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kDescriptorSize = 32;
constexpr size_t kBufferBytes = 256 << 10;  // stays in a core's own cache while it is read
constexpr uint64_t kWindowBytes = 1 << 20;
// What a part of the marks hands to the disk at once, while it marks further on. A page cache
// folio across a stretch's end that the part still marks is written twice, and cleaning its mapped
// pages costs a TLB flush; stretches of whole huge pages (2 MiB, the largest folio) never share
// one, but keep the disk waiting longer than that costs.
constexpr uint64_t kStretchBytes = 512 << 10;

uint32_t Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t kLevel7Prefix = 68;  // the header and the language driver's name
constexpr uint32_t kLevel7Descriptor = 48;
constexpr size_t kBacklink = 263;

std::string Hex(uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[b >> 4] + kDigits[b & 15];
}

std::optional<Format> FormatOf(uint8_t version) {
    switch (version) {
        case 0x03:  // dBASE III (and FoxPro) without memo
        case 0x83:
            return Format::DBase3;
        case 0x43:  // dBASE IV with SQL tables
        case 0x63:
        case 0x7B:
        case 0x8B:
        case 0xCB:
            return Format::DBase4;
        case 0x04:
        case 0x8C:
            return Format::DBase7;
        case 0xF5:
            return Format::FoxPro;
        case 0x30:
        case 0x31:
        case 0x32:
            return Format::VisualFoxPro;
        default:
            return std::nullopt;
    }
}

FieldKind KindOf(char type, Format format, bool binaryFlag) {
    const bool vfp = format == Format::VisualFoxPro;
    switch (type) {
        case 'C':
            return FieldKind::Text;
        case 'N':
        case 'F':
            return FieldKind::Number;
        case 'D':
            return FieldKind::Date;
        case 'L':
            return FieldKind::Logical;
        case 'M':
            return binaryFlag ? FieldKind::BinaryMemo : FieldKind::Memo;
        case 'G':
        case 'P':
        case 'W':
            return FieldKind::BinaryMemo;
        case 'B':
            return vfp ? FieldKind::Double : FieldKind::BinaryMemo;
        case 'I':
            return vfp || format == Format::DBase7 ? FieldKind::Integer : FieldKind::Other;
        case '+':
            return format == Format::DBase7 ? FieldKind::Integer : FieldKind::Other;
        case 'O':
            return format == Format::DBase7 ? FieldKind::Double : FieldKind::Other;
        case 'Y':
            return vfp ? FieldKind::Currency : FieldKind::Other;
        case 'T':
            return vfp ? FieldKind::Timestamp : FieldKind::Other;
        case '@':
            return format == Format::DBase7 ? FieldKind::Timestamp : FieldKind::Other;
        case 'V':
            return vfp ? FieldKind::VarText : FieldKind::Other;
        case 'Q':
            return vfp ? FieldKind::VarBinary : FieldKind::Other;
        case '0':
            return vfp ? FieldKind::Hidden : FieldKind::Other;
        default:
            return FieldKind::Other;
    }
}

// A 32-byte descriptor: dBASE III and IV, FoxPro, Visual FoxPro.
Field PlainField(const unsigned char* d, Format format) {
    Field f;
    const char* rawName = reinterpret_cast<const char*>(d);
    f.name.assign(rawName, strnlen(rawName, 11));
    for (char& c : f.name) c = UpperAscii(c);
    f.type = UpperAscii(static_cast<char>(d[11]));
    f.width = d[16];
    f.decimals = d[17];
    if (f.type == 'C') f.width |= d[17] << 8, f.decimals = 0;  // Clipper's long text fields
    const bool vfp = format == Format::VisualFoxPro;
    f.kind = KindOf(f.type, format, vfp && (d[18] & 0x04) != 0);
    if (vfp && (d[18] & 0x01) != 0) f.kind = FieldKind::Hidden;
    f.nullable = vfp && (d[18] & 0x02) != 0;
    return f;
}

// A 48-byte dBASE 7 descriptor.
Field Level7Field(const unsigned char* d) {
    Field f;
    const char* rawName = reinterpret_cast<const char*>(d);
    f.name.assign(rawName, strnlen(rawName, 32));
    for (char& c : f.name) c = UpperAscii(c);
    f.type = UpperAscii(static_cast<char>(d[32]));
    f.width = d[33];
    f.decimals = d[34];
    f.kind = KindOf(f.type, Format::DBase7, false);
    f.bigEndian = true;
    return f;
}

// Binary fields have one width; a descriptor that says otherwise would read past the field.
std::string CheckWidth(const Field& f) {
    int want = 0;
    switch (f.kind) {
        case FieldKind::Integer:
            want = 4;
            break;
        case FieldKind::Double:
        case FieldKind::Currency:
        case FieldKind::Timestamp:
            want = 8;
            break;
        default:
            return {};
    }
    if (f.width == want) return {};
    return "field " + f.name + " of type " + f.type + " has length " + std::to_string(f.width) +
           ", not " + std::to_string(want);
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
    const std::optional<Format> format = FormatOf(version_);
    if (!format)
        throw Error("HY000", "table " + name_ + ": unsupported DBF version " + Hex(version_));
    format_ = *format;
    recordCount_ = Le32(head + 4);
    headerLength_ = Le16(head + 8);
    recordLength_ = Le16(head + 10);
    languageDriver_ = head[29];
    const uint32_t prefix = format_ == Format::DBase7 ? kLevel7Prefix : kHeaderSize;
    const uint32_t descriptorSize = format_ == Format::DBase7 ? kLevel7Descriptor : kDescriptorSize;
    if (headerLength_ < prefix + 1 || headerLength_ > size)
        throw corrupt("header length " + std::to_string(headerLength_) + " does not fit the file");

    std::string header(headerLength_ - prefix, '\0');
    if (file_->ReadAt(prefix, header.data(), header.size()) != header.size())
        throw corrupt("the header is cut short");
    uint32_t offset = 1;
    size_t pos = 0;
    bool terminated = false;
    while (pos < header.size()) {
        // Lazarus' TDbf has ended the list with a line feed; no field name starts with either.
        if (header[pos] == '\x0D' || header[pos] == '\x0A') {
            terminated = true;
            break;
        }
        if (pos + descriptorSize > header.size()) break;
        const auto* d = reinterpret_cast<const unsigned char*>(header.data() + pos);
        Field f = format_ == Format::DBase7 ? Level7Field(d) : PlainField(d, format_);
        if (f.width == 0) throw corrupt("field " + f.name + " has length 0");
        if (const std::string fault = CheckWidth(f); !fault.empty()) throw corrupt(fault);
        f.offset = offset;
        offset += static_cast<uint32_t>(f.width);
        fields_.push_back(std::move(f));
        pos += descriptorSize;
    }
    if (!terminated) throw corrupt("the field descriptors do not end within the header length");
    // _NullFlags holds, field by field, a bit for a V or Q field's length, then one for a
    // nullable field's NULL.
    int flagBit = 0;
    for (Field& f : fields_) {
        if (f.kind == FieldKind::VarText || f.kind == FieldKind::VarBinary)
            f.varLengthBit = flagBit++;
        if (f.nullable) ++flagBit;
    }
    // After the terminator: nothing, dBASE III's NUL, or FoxPro's 263-byte database link; dBASE 7
    // keeps its field properties there. Anything else means the records do not start where the
    // header says.
    const size_t trailer = header.size() - pos - 1;
    const bool trailerFits = format_ == Format::DBase7 || trailer == 0 || trailer == kBacklink ||
                             (trailer == 1 && header[pos + 1] == '\0');
    if (!trailerFits)
        throw corrupt("header length " + std::to_string(headerLength_) +
                      " does not match its field descriptors (" + std::to_string(prefix + pos + 1) +
                      " bytes)");
    if (offset != recordLength_)
        throw corrupt("record length " + std::to_string(recordLength_) +
                      " differs from the fields' total " + std::to_string(offset));
    const uint64_t whole = (size - headerLength_) / recordLength_;
    // Past the counted records only dBASE's end-of-file byte may follow. A record beyond them
    // (a writer stopped before it updated the count) would be invisible to a DELETE while the
    // journal rows that find it went.
    const uint64_t past =
        size - headerLength_ - std::min<uint64_t>(recordCount_, whole) * recordLength_;
    const bool recordsBeyond = past >= recordLength_ + (recordLength_ == 1 ? 1 : 0);
    if (recordCount_ > whole || recordsBeyond)
        throw corrupt("the header counts " + std::to_string(recordCount_) +
                      " records but the file holds " + std::to_string(whole));
}

const std::optional<std::string>& Table::DeclaredCodePage() const {
    if (!declaredCodePage_)
        declaredCodePage_ =
            CodePageOfLanguageDriver(languageDriver_) ? std::nullopt : CodePageBeside(path_);
    return *declaredCodePage_;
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
                       uint32_t from, uint32_t to, uint32_t firstChunk) const {
    to = std::min(to, recordCount_);
    if (from >= to) return;
    const uint32_t perChunk =
        std::min(to - from, std::max<uint32_t>(1, kBufferBytes / recordLength_));
    const ChunkBuffer buffer(static_cast<size_t>(perChunk) * recordLength_);
    uint32_t chunk = firstChunk > 0 ? std::min(firstChunk, perChunk) : perChunk;
    for (uint32_t first = from; first < to; first += chunk, chunk = std::min(chunk * 2, perChunk)) {
        CheckInterrupt();
        const uint32_t n = std::min(chunk, to - first);
        const size_t bytes = static_cast<size_t>(n) * recordLength_;
        if (file_->ReadAt(RecordOffset(first), buffer.get(), bytes) != bytes)
            throw Error("HY000", "table " + name_ + " became shorter while it was read");
        // A record starts with its deletion flag; anything else means the records are misaligned.
        const char* rec = buffer.get();
        for (uint32_t i = 0; i < n; ++i, rec += recordLength_)
            if (*rec != ' ' && *rec != '*') throw BadFlag(first + i);
        if (!visit(first, n, buffer.get())) return;
    }
}

void Table::Read(uint32_t recno, std::string& out) const {
    out.resize(recordLength_);
    if (recno >= recordCount_ ||
        file_->ReadAt(RecordOffset(recno), out.data(), recordLength_) != recordLength_)
        throw Error("HY000", "table " + name_ + " became shorter while it was read");
    if (out[0] != ' ' && out[0] != '*') throw BadFlag(recno);
}

Error Table::BadFlag(uint32_t recno) const {
    return Error("HY000", "table " + name_ + " is damaged: record " + std::to_string(recno + 1) +
                              " does not start with a deletion flag");
}

void Table::MarkDeleted(const std::vector<uint32_t>& recnos, int parts) {
    if (!writable_) throw Error("HY000", "table " + name_ + " is open for reading only");
    if (recnos.empty()) return;
    if (recnos.back() >= recordCount_)
        throw Error("HY000", "table " + name_ + ": no record " + std::to_string(recnos.back()));
    // The flags go out a window of pages at a time, so that a failure can say how far it got.
    // Each part of the records has its windows on a thread of its own: setting a flag costs the
    // kernel a write fault per page, which one core pays slower than the disk takes the pages.
    // A part stops at its own failure, once another part has failed, or when interrupted.
    parts = static_cast<int>(
        std::clamp<size_t>(static_cast<size_t>(std::max(parts, 1)), 1, recnos.size()));
    std::vector<size_t> done(static_cast<size_t>(parts), 0);
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    std::atomic<bool> failed{false};
    // A window's records lie fewer than this many records after its first (record numbers
    // compare in 32 bits, offsets take two registers each in a 32-bit build).
    const auto span = static_cast<uint32_t>((kWindowBytes + recordLength_ - 1) / recordLength_);
    InParts(recnos.size(), parts, [&](int part, size_t from, size_t to) {
        std::vector<uint64_t> offsets;
        try {
            if (from == to) return;
            // Stretches from here on hold this part's records alone (the first part's, from the
            // start of the file).
            uint64_t handed = part == 0 ? 0
                                        : (RecordOffset(recnos[from]) + kStretchBytes - 1) /
                                              kStretchBytes * kStretchBytes;
            for (size_t at = from; at < to && !failed.load(std::memory_order_relaxed);) {
                CheckInterrupt();
                const uint32_t start = recnos[at];
                size_t j = at;
                while (j < to && recnos[j] - start < span) ++j;
                offsets.resize(j - at);
                for (size_t k = at; k < j; ++k) offsets[k - at] = RecordOffset(recnos[k]);
                file_->SetBytes(offsets.data(), offsets.size(), '*');
                done[static_cast<size_t>(part)] += j - at;
                // The stretches before the last flag's are done with: later flags lie past it.
                const uint64_t upTo = offsets.back() / kStretchBytes * kStretchBytes;
                if (upTo > handed) file_->WriteBack(handed, upTo), handed = upTo;
                at = j;
            }
        } catch (...) {
            errors[static_cast<size_t>(part)] = std::current_exception();
            failed = true;
        }
    });
    size_t marked = 0;
    for (const size_t d : done) marked += d;
    try {
        for (const auto& e : errors)
            if (e) std::rethrow_exception(e);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const unsigned char date[3] = {static_cast<unsigned char>(local.tm_year % 256),
                                       static_cast<unsigned char>(local.tm_mon + 1),
                                       static_cast<unsigned char>(local.tm_mday)};
        file_->WriteAt(1, date, sizeof date);
        file_->Sync();
    } catch (const Error& e) {
        const std::string counted = std::to_string(marked) + " of " + std::to_string(recnos.size());
        throw Error(e.sqlstate(),
                    std::string(e.what()) + " (" + counted +
                        (marked == recnos.size() ? " records marked deleted, perhaps not on disk)"
                                                 : " records marked deleted before the failure)"));
    }
}

}  // namespace dbf
