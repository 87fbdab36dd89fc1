// A consumer of the camera's frame-share segment in a process of its own.
//   frame_share_reader KEY BYTES OUTPUT COUNT
// Waits (at most 20 s) for the segment and for COUNT images; each is appended to OUTPUT
// and handed back by setting the status word to 0. Exit status 0 on success, 2 on time-out.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool timedOut(std::chrono::steady_clock::time_point deadline) { return std::chrono::steady_clock::now() > deadline; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s KEY BYTES OUTPUT COUNT\n", argv[0]);
        return 1;
    }
    const key_t key = static_cast<key_t>(std::atoi(argv[1]));
    const size_t bytes = static_cast<size_t>(std::atol(argv[2]));
    const int count = std::atoi(argv[4]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);

    int id;
    while ((id = shmget(key, 0, 0)) < 0) {
        if (timedOut(deadline)) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void* base = shmat(id, nullptr, 0);
    if (base == reinterpret_cast<void*>(-1)) return 1;
    auto* status = static_cast<std::atomic<int32_t>*>(base);
    const unsigned char* image = static_cast<const unsigned char*>(base) + sizeof(int32_t);

    FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 1;
    for (int taken = 0; taken < count; ++taken) {
        while (status->load() != 2) {
            if (timedOut(deadline)) return 2;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::fwrite(image, 1, bytes - sizeof(int32_t), out);
        status->store(0);
    }
    std::fclose(out);
    shmdt(base);
    return 0;
}
