#pragma once
// An INI-style settings file held in memory: named sections, each an ordered list of entries
// (name=value) with an optional comment line above. The file is read whole when FileName is set
// and rewritten whole by UpdateFile. Section and key names are compared without regard to case.
// Indices are 1-based. Failures to read or write the file raise TextFileError (platform/
// textfile.h) carrying the description; missing sections or keys never fail.
#include <cstdint>
#include <string>
#include <vector>

struct IniEntry {
    std::string Name;
    std::string Value;
    std::string Comment;  // without its ';'; empty: none
};

struct IniSection {
    std::string Name;
    std::vector<IniEntry> Values;
};

class clsINI {
  public:
    clsINI() = default;
    ~clsINI() = default;

    // The section in which Value and AddValue work.
    std::string CurrentSection;

    // Удаляет секцию
    bool RemoveSection(const std::string& Section);
    // Возвращает True, если заданная секция уже существует
    bool SectionExists(const std::string& Section) const;
    // Возращает True, если заданный параметр в секции уже существует
    bool ValueExists(const std::string& Section, const std::string& ValueName) const;
    // Возвращает имя сторки по ее номеру
    std::string ValueName(const std::string& Section, int32_t Index) const;
    // Удаляет значение из секции
    bool RemoveValue(const std::string& Section, const std::string& ValueName);
    // Возвращает количество строк в секции
    int32_t ValuesCount(const std::string& Section) const;
    // Устанавливает/возвращает значение строки
    void SetValue(const std::string& ValueName, const std::string& lValue);
    // Устанавливает/возвращает значение строки
    std::string Value(const std::string& ValueName) const;
    // Возвращает имя секции по ее номеру
    std::string SectionName(int32_t Index) const;
    // Добавляет секцию в файл
    bool AddSection(const std::string& Section);
    // Adds a key with its default and comment to CurrentSection; a value that is not empty stays.
    bool AddValue(const std::string& ValueName, const std::string& lValue,
                  const std::string& vComment);
    // Возвращает количество секций в файле
    int32_t SectionsCount() const;
    // Имя INI-файла
    void SetFileName(const std::string& vData);
    // Имя INI-файла
    const std::string& FileName() const;
    // Writes the whole model to the file; false, writing nothing, when FileName is empty.
    bool UpdateFile();

    const std::vector<IniSection>& Sections() const { return sections_; }

  private:
    IniSection* FindSection(const std::string& Section);
    const IniSection* FindSection(const std::string& Section) const;
    void Load(const std::vector<std::string>& lines);

    std::string fileName_;
    std::vector<IniSection> sections_;
};
