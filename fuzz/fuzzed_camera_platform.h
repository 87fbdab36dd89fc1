#ifndef KIT_FUZZ_FUZZED_CAMERA_PLATFORM_H
#define KIT_FUZZ_FUZZED_CAMERA_PLATFORM_H

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "Extension_Unit/XU_Platform.h"

// The operating system and every camera on it as the extension-unit library sees them, with
// every answer taken from the fuzz input: the enumeration's records (nodes, USB parents and
// attribute texts), whether an open succeeds, the capability record, and for each unit query
// its errno or its answer bytes (lengths, register values, chunk lengths, identification
// words). Pauses take no time. Once the input is used up every call fails, so each run ends.
class FuzzedCameraPlatform : public XU_Platform {
public:
    explicit FuzzedCameraPlatform(FuzzedDataProvider& input) : input(input) {}

    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    void Usleep(uint32_t) override {}
    void Sleep(uint32_t) override {}
    bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes) override;

    // Descriptors handed out and not closed yet; the library must close what it opened.
    int openCount() const { return static_cast<int>(open.size()); }

private:
    int Fail(int error);
    // An errno drawn from the input, or 0 (most often) for an answer.
    int DrawError();

    FuzzedDataProvider& input;
    std::vector<int> open;
    int nextFd = 100;
};

#endif
