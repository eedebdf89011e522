#pragma once
// Values that go into statement texts. A table name is put into SQL only when it is a plain
// identifier; a value inside a quoted literal has its quotes doubled. For ordinary names and
// values the statement text stays exactly as it would be built by plain concatenation.
#include <stdexcept>
#include <string>
#include <string_view>

// ASCII letters, digits and the underscore, at least one character.
bool IsPlainIdentifier(std::string_view name);

// The name itself, or SqlNameError with a description for the user when it is not a plain
// identifier.
class SqlNameError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
const std::string& CheckedTableName(const std::string& name);

// Every ' doubled, for use between quotes of a character literal.
std::string QuoteDoubled(std::string_view text);
