/*
 * Turns the bytes of a fuzz input into a named file that a path-based reader can open, in a folder
 * that lives as long as the object.
 */
#pragma once
// A private scratch folder for one fuzzing process, removed at exit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzScratch {
  public:
    FuzzScratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvarnost-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
    }
    ~FuzzScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string File(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const uint8_t* data, size_t size) const {
        const std::string path = File(name);
        // Truncation drops the previous input, and the temporary stream closes at the end of this
        // statement, before the path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }

  private:
    std::string dir_;
};
