#ifndef KIT_TESTS_XU_FLASH_BEHIND_ISP_H
#define KIT_TESTS_XU_FLASH_BEHIND_ISP_H

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "chip_model.h"
#include "serial_nor_flash.h"

// The ISP's side of its serial flash, attached to a chip model (selectors 16, 22 and 23 only
// on the chips whose profile has them):
//  - selectors 7/8 load the ISP's flash command table (slots 1 to 13; 13 = identification);
//    selector 23 runs the identification command and answers its three bytes;
//  - selector 13 erases a 4 KB sector (write enable of slot 4, then the opcode of slot 6),
//    14 sets the memory address, 15 moves one chunk (read: slot 1; program: slot 4 then
//    slot 9) and answers the chunk length to GET_LEN, 16 keeps the read mode, 22 the last
//    ROM-code block;
//  - the byte port (ISP registers 0x2020-0x2025) and the transfer engine (0x2C24-0x2C2C)
//    drive the flash directly.
// Every flash command the ISP sends goes through the table it was given, so a wrong table
// reaches the flash as a wrong (ignored) opcode.
class FlashBehindIsp {
public:
    explicit FlashBehindIsp(FlashPart part, uint16_t chunkLength = 1024);
    FlashBehindIsp(const FlashBehindIsp&) = delete;
    FlashBehindIsp& operator=(const FlashBehindIsp&) = delete;

    // Installs the selectors and register hooks on the chip's ISP unit. The object must
    // outlive the chip's use.
    void attach(ChipModel& chip);

    // The length selector 15 has (what its GET_LEN answers).
    void setChunkLength(uint16_t length);
    uint16_t chunkLength() const { return chunk; }

    SerialNorFlash& flash() { return nor; }
    // The ISP's command table as last loaded; slot 0 unused.
    const std::array<uint8_t, 14>& commandTable() const { return table; }
    uint8_t readMode() const { return mode; }
    const std::vector<uint8_t>& romCodeBlock() const { return romCode; }

private:
    void installSelectors();
    void installBytePort();
    void installTransferEngine();
    void waitWhileBusy();
    void runCommand(std::initializer_list<uint8_t> head, const uint8_t* data, size_t size, uint8_t* answer,
                    size_t answerSize);
    std::array<uint8_t, 3> addressBytes(uint32_t address) const;

    SerialNorFlash nor;
    ChipModel* model = nullptr;
    uint8_t unit = 4;
    uint16_t chunk;
    std::array<uint8_t, 14> table{};
    uint8_t slot = 0;
    uint8_t mode = 0;
    uint32_t memoryAddress = 0;
    std::vector<uint8_t> romCode;
    // Transfer engine.
    std::vector<uint8_t> engineOut;
    std::deque<uint8_t> engineIn;
    uint16_t engineReceive = 0;
};

#endif
