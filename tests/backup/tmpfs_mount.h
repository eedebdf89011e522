#pragma once
// A small filesystem of its own, for a disk that is full or read-only; only root may mount one,
// so Mounted() is false for anyone else and the test that needs it is skipped.
#include <sys/mount.h>
#include <unistd.h>

#include <string>

class TmpfsMount {
  public:
    TmpfsMount(const std::string& dir, const std::string& options, unsigned long flags = 0) {
        mounted_ =
            geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", flags, options.c_str()) == 0;
        if (mounted_) dir_ = dir;
    }
    ~TmpfsMount() {
        if (mounted_) ::umount(dir_.c_str());
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool Mounted() const { return mounted_; }

  private:
    bool mounted_ = false;
    std::string dir_;
};
