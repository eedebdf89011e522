#pragma once
// A fresh, uniquely named folder under the system's temporary directory, removed with everything
// in it when the object goes away.
#include <string>

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "kelvarnost");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;

  private:
    std::string path_;
};
