#pragma once
// Placeholder: the settings file class is being written; this declaration lets other parts build.
#include <cstdint>
#include <string>
#include <vector>

class clsINI {
public:
    std::string CurrentSection;
    bool AddSection(const std::string& Section);
    bool AddValue(const std::string& ValueName, const std::string& lValue,
                  const std::string& vComment);
    std::string Value(const std::string& ValueName) const;
    void SetValue(const std::string& ValueName, const std::string& lValue);
    void SetFileName(const std::string& vData);
    const std::string& FileName() const;
    bool UpdateFile();
};
