#ifndef KIT_TESTS_XU_FLASH_READ_FAULT_H
#define KIT_TESTS_XU_FLASH_READ_FAULT_H

#include <cstdint>
#include <string>

#include <linux/uvcvideo.h>

// A flash cell that does not hold what was written: the chunk read back from one memory
// address (selector 14, then a GET_CUR of selector 15) has one byte flipped. Add it to the
// answer filters of a UsbBusPlatform.
class FlashReadFault {
public:
    FlashReadFault(uint8_t unit, uint32_t chunkAddress, uint16_t byteInChunk)
        : unit(unit), chunkAddress(chunkAddress), byteInChunk(byteInChunk)
    {
    }
    void operator()(const std::string& devnode, uvc_xu_control_query& query);
    // Read-backs that were corrupted.
    int corrupted() const { return hits; }

private:
    uint8_t unit;
    uint32_t chunkAddress;
    uint16_t byteInChunk;
    uint32_t address = 0;
    int hits = 0;
};

#endif
