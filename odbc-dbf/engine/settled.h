#pragma once
// Whether a file is old enough for its keys to be kept: a later write by anyone must then move
// its times.
#include <cstdint>

#include "dbf/file.h"

namespace dbf::engine {

// A file last changed longer ago than the stamps' tick is safe, so that even a base copied or
// restored just before a statement has its keys kept. File systems that keep whole seconds get
// the same rule in seconds.
bool IsSettled(const FileIdentity& file);
// The same for times counted from any epoch, `nowNs` from the same one.
bool IsSettled(int64_t modifiedNs, int64_t changedNs, int64_t nowNs);

}  // namespace dbf::engine
