#include "platform/modMutex.h"

#include "platform/clsMutex.h"

namespace {
// Created on first use and kept for the life of the process.
clsMutex& InstanceMutex() {
    static clsMutex instance;
    return instance;
}
}  // namespace

bool CheckSingleInstance() {
    InstanceMutex().mtxSetName(kInstanceMutexName);
    return InstanceMutex().mtxCreate() != 0;
}
