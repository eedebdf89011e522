// Text files of the program: the whole file is read or written in one call and closed at once.
#include "platform/textfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    std::string text = std::string(what) + " " + path;
    if (error != 0) text += ": " + std::generic_category().message(error);
    throw TextFileError(text);
}

void WriteAll(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
    errno = 0;
    std::ofstream out(PathOf(path), mode | std::ios::binary);
    if (!out) Fail("Не удалось открыть файл", path, errno);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) Fail("Не удалось записать файл", path, errno);
}

}  // namespace

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(PathOf(path), ec);
}

std::vector<std::string> ReadTextLines(const std::string& path) {
    errno = 0;
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) Fail("Не удалось открыть файл", path, errno);
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (in.bad()) Fail("Не удалось прочитать файл", path, errno);
    const std::string text = AnsiToUtf8(bytes);

    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

void WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const std::string bytes = Utf8ToAnsi(text);

    const std::string temp = path + ".tmp";
    try {
        WriteAll(temp, bytes, std::ios::out | std::ios::trunc);
    } catch (...) {
        std::error_code ignored;
        fs::remove(PathOf(temp), ignored);
        throw;
    }
    std::error_code ec;
    fs::rename(PathOf(temp), PathOf(path), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(PathOf(temp), ignored);
        throw TextFileError("Не удалось заменить файл " + path + ": " + ec.message());
    }
}

void AppendText(const std::string& path, const std::string& utf8) {
    WriteAll(path, Utf8ToAnsi(utf8), std::ios::out | std::ios::app);
}

void TruncateFile(const std::string& path) {
    WriteAll(path, {}, std::ios::out | std::ios::trunc);
}
