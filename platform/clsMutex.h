#pragma once
// A system-wide named mutex: created by name, claimed with a short wait, released and closed.
// The object keeps the handle until it is destroyed; see named_mutex.h for the kernel side.
#include <cstdint>
#include <string>

#include "platform/named_mutex.h"

class clsMutex {
  public:
    clsMutex();   // Class_Initialize
    ~clsMutex();  // Class_Terminate
    clsMutex(const clsMutex&) = delete;
    clsMutex& operator=(const clsMutex&) = delete;

    MutexHandle mtxMutex() const { return mtxMutex_; }
    // Ignored once a handle exists.
    void mtxSetName(const std::string& mtxMutexName);
    // 1 when this object holds the mutex, else 0.
    int32_t mtxCreate();
    // Non-zero on success.
    int32_t mtxRelease();

  private:
    friend struct clsMutexProbe;  // lets the tests reach the private members

    int32_t mtxClose();
    std::string mtxErrorText(int32_t code);
    std::string mtxErrorMessage(int32_t code);
    static std::string mtxTrimNull(const std::string& text);

    MutexHandle mtxMutex_ = 0;
    bool mtxOwned = false;
    bool mtxNeedCreate = false;
    std::string mtxName;
};
