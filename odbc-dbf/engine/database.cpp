#include "engine/database.h"

#include "engine/catalog.h"
#include "engine/executor.h"
#include "engine/planner.h"
#include "sql/parser.h"

namespace dbf {

struct Database::Impl {
    explicit Impl(std::string directory) : catalog(std::move(directory)) {}
    engine::Catalog catalog;
    engine::KeyCache keyCache;
    bool keyCacheOn = true;
    FileOpener open;
};

Database::Database(std::string directory) : impl_(std::make_unique<Impl>(std::move(directory))) {}

Database::~Database() = default;

StatementResult Database::Execute(std::string_view sql, bool readOnly) {
    const sql::Statement statement = sql::Parse(sql);
    if (readOnly && statement.kind == sql::Statement::Kind::Delete)
        throw Error("25000", "the connection is read-only: DELETE is not allowed");
    engine::Plan plan = engine::MakePlan(statement, impl_->catalog, impl_->open);
    return engine::Run(plan, impl_->keyCacheOn ? &impl_->keyCache : nullptr);
}

std::vector<std::string> Database::TableNames() const {
    std::vector<std::string> names;
    for (const auto& t : impl_->catalog.Tables()) names.push_back(t.name);
    return names;
}

std::vector<ColumnInfo> Database::Columns(std::string_view table) const {
    const engine::TableFile file = impl_->catalog.Resolve(table);
    const Table t(file.path, file.fileName, Table::Access::Read, impl_->open);
    std::vector<ColumnInfo> out;
    for (const auto& f : t.Fields()) out.push_back({f.name, f.type, f.width, f.decimals});
    return out;
}

void Database::SetFileOpener(FileOpener open) {
    impl_->open = std::move(open);
    impl_->keyCache.Clear();
}

void Database::SetKeyCache(bool enabled) {
    impl_->keyCacheOn = enabled;
    if (!enabled) impl_->keyCache.Clear();
}

const std::string& Database::Directory() const {
    return impl_->catalog.Directory();
}

}  // namespace dbf
