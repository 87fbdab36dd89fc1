#ifndef KIT_TESTS_XU_SERIAL_NOR_FLASH_H
#define KIT_TESTS_XU_SERIAL_NOR_FLASH_H

#include <cstddef>
#include <cstdint>
#include <vector>

// What sets one serial NOR flash part apart.
struct FlashPart {
    std::vector<uint8_t> jedecId;        // answer to 0x9F, repeated
    std::vector<uint8_t> manufacturerId; // answer to 0x90 after its three address bytes, repeated
    std::vector<uint8_t> electronicId;   // answer to 0xAB after its three dummy bytes, repeated
    uint8_t sectorErase = 0x20;          // the family's 4 KB sector-erase opcode
    bool statusEnable = false;           // takes 0x50 (enable write status register)
    size_t size = 0x40000;
};

// The parts the tests use, one per flash family.
FlashPart mx25l512Part();   // C2 20 10, SF_MX
FlashPart pm25ld512Part();  // 7F 9D 20, SF_PMC, sector erase D7
FlashPart sst25vf512Part(); // answers 0x90 only (BF 48), SF_SST, takes 0x50
FlashPart en25q40aPart();   // 1C 30 13, SF_EON
FlashPart at25sf041Part();  // 1F 84 01, family unknown to the camera

// A serial NOR flash on an SPI bus, byte by byte as the ISP clocks it: select, full-duplex
// byte transfers, release. A command takes effect when the flash is released.
//  - 0x9F / 0x90 / 0xAB answer the part's ids; 0x05 the status register; 0x03 and 0x0B read.
//  - 0x06 / 0x04 set / clear write enable; 0x50 (parts that take it) enables one status write.
//  - 0x01 writes the status register (block-protect bits 2..4 and bit 7) when enabled.
//  - the part's sector-erase opcode erases the 4 KB sector; 0x02 programs by AND with the
//    old content, so programming without erasing shows. Both need write enable and are
//    silently refused while any block-protect bit is set.
//  - 0xC7 and 0x60 (chip erase) are counted whatever happens to them.
//  - any other opcode is ignored (the bus reads 0xFF), so a wrong command table shows.
//  - an erase, a program or a status write leaves the flash busy until its status has been
//    read once; a busy flash ignores every command but 0x05.
class SerialNorFlash {
public:
    explicit SerialNorFlash(FlashPart part);

    void select();
    void release();
    bool selected() const { return isSelected; }
    // One byte out to the flash; returns the byte the flash drives back meanwhile.
    uint8_t transfer(uint8_t out);

    // The bytes that answer 0x9F instead of the part's id, when set (empty: the part's).
    void scriptIdentification(std::vector<uint8_t> bytes) { scriptIdentifications({std::move(bytes)}); }
    // One answer per 0x9F command in turn; the last one stays.
    void scriptIdentifications(std::vector<std::vector<uint8_t>> answers);

    std::vector<uint8_t>& bytes() { return memory; }
    const std::vector<uint8_t>& bytes() const { return memory; }
    uint8_t status() const { return statusRegister; }
    void setStatus(uint8_t value) { statusRegister = value; }
    bool isProtected() const { return (statusRegister & kProtectBits) != 0; }
    bool busy() const { return (statusRegister & kBusy) != 0; }
    // Commands that arrived while the flash was busy and were ignored.
    size_t ignoredWhileBusy() const { return ignoredBusyCount; }

    struct EraseEvent {
        uint32_t address;
        uint8_t statusOnArrival;
        bool done;
    };
    const std::vector<EraseEvent>& erases() const { return eraseLog; }
    size_t chipErases() const { return chipEraseCount; }
    size_t refusedPrograms() const { return refusedProgramCount; }

    static constexpr uint8_t kBusy = 0x01;
    static constexpr uint8_t kWriteEnable = 0x02;
    static constexpr uint8_t kProtectBits = 0x1C;

private:
    uint8_t answer(size_t position);
    void execute();
    uint32_t address() const;
    bool writable() const { return (statusRegister & kWriteEnable) != 0 && !isProtected(); }

    FlashPart part;
    std::vector<uint8_t> memory;
    std::vector<uint8_t> command;  // bytes sent since select
    std::vector<std::vector<uint8_t>> idScript;
    size_t idTurn = 0;
    std::vector<uint8_t> scriptedId;  // the answer of the 0x9F command under way
    uint8_t statusRegister = 0;
    bool statusWriteEnabled = false;
    bool isSelected = false;
    std::vector<EraseEvent> eraseLog;
    size_t chipEraseCount = 0;
    size_t refusedProgramCount = 0;
    size_t ignoredBusyCount = 0;
};

#endif
