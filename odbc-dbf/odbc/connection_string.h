#pragma once
// Connection strings: KEY=value pairs separated by ';', a value in braces may hold ';' ("}}" is a
// literal '}'). Keys are compared without regard to case.
#include <string>
#include <utility>
#include <vector>

namespace dbfodbc {

class ConnectionString {
  public:
    // Raises dbf::Error("08001") naming the fault when the text is malformed.
    static ConnectionString Parse(const std::string& text);

    // The value of the last pair with this key, or nullptr.
    const std::string* Find(const std::string& key) const;
    void Set(const std::string& key, const std::string& value);
    std::string ToString() const;

  private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace dbfodbc
