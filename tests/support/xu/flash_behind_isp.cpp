/*
 * Emulates a serial NOR flash wired behind the camera's ISP, installed on a chip model by
 * attach(). The host reaches it three ways. Vendor selectors on the ISP unit run whole flash
 * commands as the ISP firmware would, driven by an opcode table, an address register, chunked read
 * and program, and sector erase. A byte port on ISP registers 0x2021 to 0x2025 clocks the flash
 * bus one byte at a time. A transfer engine on 0x2C24 to 0x2C27 shifts out a buffered command and
 * clocks its answer back. All handlers capture this, so the object must outlive the chip model's
 * use of them.
 */
#include "flash_behind_isp.h"

#include <cerrno>

namespace {
// Indexes into the opcode table that the host programs through selectors 7 and 8; the
// firmware-style commands look their opcode up there.
constexpr uint8_t kSlotRead = 1;
constexpr uint8_t kSlotWriteEnable = 4;
constexpr uint8_t kSlotSectorErase = 6;
constexpr uint8_t kSlotProgram = 9;
constexpr uint8_t kSlotIdentify = 13;
// If the busy bit never clears, polling gives up after 8 reads and the command runs anyway.
constexpr int kMaxBusyPolls = 8;

uint32_t littleEndian32(const uint8_t* data)
{
    // Byte 0 is least significant, so 00 10 00 00 decodes to 0x1000.
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}
}  // namespace

FlashBehindIsp::FlashBehindIsp(FlashPart part, uint16_t chunkLength) : nor(std::move(part)), chunk(chunkLength)
{
    // Every slot reads 0xFF until the host writes an opcode into it.
    table.fill(0xFF);
}

void FlashBehindIsp::attach(ChipModel& chip)
{
    // The unit comes from the chip's profile; setChunkLength installs selector 15 only once a
    // model is set here.
    model = &chip;
    unit = chip.profile().ispUnit;
    installSelectors();
    installBytePort();
    installTransferEngine();
}

std::array<uint8_t, 3> FlashBehindIsp::addressBytes(uint32_t address) const
{
    // Only the low 24 bits are sent, most significant first; 0x012345 becomes 01 23 45 and any
    // higher bits are dropped.
    return {static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

// One flash command as the ISP's firmware sends it: select, the head bytes, the data bytes,
// then as many answer bytes as asked, release.
void FlashBehindIsp::runCommand(std::initializer_list<uint8_t> head, const uint8_t* data, size_t size,
                                uint8_t* answer, size_t answerSize)
{
    // Polls before selecting, so a prior program or erase has finished before the next command
    // starts.
    waitWhileBusy();
    nor.select();
    for (uint8_t byte : head)
        nor.transfer(byte);
    for (size_t i = 0; i < size; ++i)
        nor.transfer(data[i]);
    // Each answer byte is clocked in by sending a dummy 0xFF.
    for (size_t i = 0; i < answerSize; ++i)
        answer[i] = nor.transfer(0xFF);
    nor.release();
}

// The ISP's firmware polls the status register before each command of its own.
void FlashBehindIsp::waitWhileBusy()
{
    for (int poll = 0; poll < kMaxBusyPolls; ++poll) {
        nor.select();
        nor.transfer(0x05);
        const uint8_t status = nor.transfer(0xFF);
        nor.release();
        // The status comes from opcode 0x05 followed by one dummy byte; a clear kBusy bit ends the
        // wait.
        if ((status & SerialNorFlash::kBusy) == 0)
            return;
    }
}

void FlashBehindIsp::setChunkLength(uint16_t length)
{
    chunk = length;
    // Before attach only the length is stored; installSelectors later installs selector 15 with
    // it.
    if (model == nullptr)
        return;
    // A read sends the read-slot opcode and three address bytes; a write sends write-enable and
    // then program with the data. memoryAddress is never advanced, so the host sets selector 14
    // again for each chunk.
    model->setSelector(unit, 15,
                       {chunk,
                        [this](uint8_t* data, uint16_t size) {
                            const auto a = addressBytes(memoryAddress);
                            runCommand({table[kSlotRead], a[0], a[1], a[2]}, nullptr, 0, data, size);
                            return 0;
                        },
                        [this](const uint8_t* data, uint16_t size) {
                            const auto a = addressBytes(memoryAddress);
                            runCommand({table[kSlotWriteEnable]}, nullptr, 0, nullptr, 0);
                            runCommand({table[kSlotProgram], a[0], a[1], a[2]}, data, size, nullptr, 0);
                            return 0;
                        }});
}

void FlashBehindIsp::installSelectors()
{
    model->setSelector(unit, 7,
                       {1,
                        [this](uint8_t* data, uint16_t) {
                            data[0] = slot;
                            return 0;
                        },
                        [this](const uint8_t* data, uint16_t) {
                            slot = data[0];
                            return 0;
                        }});
    model->setSelector(unit, 8,
                       {1,
                        [this](uint8_t* data, uint16_t) {
                            // Reading a slot beyond the table answers 0xFF instead of failing.
                            data[0] = slot < table.size() ? table[slot] : 0xFF;
                            return 0;
                        },
                        [this](const uint8_t* data, uint16_t) {
                            // The ISP stalls on a slot outside its table.
                            if (slot == 0 || slot >= table.size())
                                return EPIPE;
                            // Slot 0 is refused as well, so it can never hold an opcode.
                            table[slot] = data[0];
                            return 0;
                        }});
    const ChipProfile& chip = model->profile();
    if (chip.flashIdSelector) {
        model->setSelector(unit, 23, {3,
                                      [this](uint8_t* data, uint16_t size) {
                                          // 0x9F, the JEDEC read-ID command, is sent alone; any
                                          // other opcode is followed by three zero address bytes,
                                          // and then three answer bytes are read.
                                          const uint8_t command = table[kSlotIdentify];
                                          if (command == 0x9F)
                                              runCommand({command}, nullptr, 0, data, size);
                                          else
                                              runCommand({command, 0, 0, 0}, nullptr, 0, data, size);
                                          return 0;
                                      },
                                      nullptr});
    }
    // Selector 13 has no read handler; a write erases the sector at the little-endian address,
    // preceded by a write-enable.
    model->setSelector(unit, 13, {4, nullptr, [this](const uint8_t* data, uint16_t) {
                                      const auto a = addressBytes(littleEndian32(data));
                                      runCommand({table[kSlotWriteEnable]}, nullptr, 0, nullptr, 0);
                                      runCommand({table[kSlotSectorErase], a[0], a[1], a[2]}, nullptr, 0, nullptr, 0);
                                      return 0;
                                  }});
    model->setSelector(unit, 14,
                       {4,
                        [this](uint8_t* data, uint16_t) {
                            // Returns the address little-endian, the same byte order the write
                            // handler decodes.
                            for (int i = 0; i < 4; ++i)
                                data[i] = static_cast<uint8_t>(memoryAddress >> (8 * i));
                            return 0;
                        },
                        [this](const uint8_t* data, uint16_t) {
                            memoryAddress = littleEndian32(data);
                            return 0;
                        }});
    // Installs selector 15 with the length given to the constructor or to an earlier
    // setChunkLength.
    setChunkLength(chunk);
    if (chip.readModeSelector) {
        model->setSelector(unit, 16,
                           {1,
                            [this](uint8_t* data, uint16_t) {
                                data[0] = mode;
                                return 0;
                            },
                            [this](const uint8_t* data, uint16_t) {
                                mode = data[0];
                                return 0;
                            }});
    }
    if (chip.romCodeSelector) {
        // Keeps the bytes of the latest write, replacing any earlier block.
        model->setSelector(unit, 22, {64, nullptr, [this](const uint8_t* data, uint16_t size) {
                                          romCode.assign(data, data + size);
                                          return 0;
                                      }});
    }
}

// 0x2025 selects (0x00) and releases (0x02) the flash; 0x2022 sends a byte; 0x2023 and
// 0x2024 clock a byte back; 0x2021 reads ready.
void FlashBehindIsp::installBytePort()
{
    // Values other than 0x00 and 0x02 leave the chip-select state unchanged.
    model->onIspWrite(0x2025, [this](uint8_t value) {
        if (value == 0x00)
            nor.select();
        else if (value == 0x02)
            nor.release();
    });
    model->onIspWrite(0x2022, [this](uint8_t value) { nor.transfer(value); });
    // The ready register always reads 0 here.
    model->onIspRead(0x2021, [] { return uint8_t{0}; });
    // Both 0x2023 and 0x2024 clock one byte back by sending 0xFF.
    model->onIspRead(0x2023, [this] { return nor.transfer(0xFF); });
    model->onIspRead(0x2024, [this] { return nor.transfer(0xFF); });
}

// 0x2C25 = 0x10 clears the engine, 0x01 runs one transfer: the bytes written to 0x2C24 out,
// then the count in 0x2C26/0x2C27 back, read one by one from 0x2C24.
void FlashBehindIsp::installTransferEngine()
{
    model->onIspWrite(0x2C25, [this](uint8_t value) {
        if (value == 0x10) {
            engineOut.clear();
            engineIn.clear();
        } else if (value == 0x01) {
            // The host drives the engine byte for byte: no polling of its own.
            std::vector<uint8_t> answer(engineReceive);
            // The command and answer share one select-to-release span; engineOut is not emptied,
            // so a second 0x01 without a 0x10 resends the same command.
            nor.select();
            for (uint8_t byte : engineOut)
                nor.transfer(byte);
            for (uint8_t& byte : answer)
                byte = nor.transfer(0xFF);
            nor.release();
            // Replaces any answer bytes that were not read yet.
            engineIn.assign(answer.begin(), answer.end());
        }
    });
    model->onIspRead(0x2C25, [] { return uint8_t{0}; });
    model->onIspWrite(0x2C24, [this](uint8_t value) { engineOut.push_back(value); });
    model->onIspRead(0x2C24, [this] {
        // Reading past the end of the answer gives 0xFF.
        if (engineIn.empty())
            return uint8_t{0xFF};
        const uint8_t byte = engineIn.front();
        engineIn.pop_front();
        return byte;
    });
    model->onIspWrite(0x2C26, [this](uint8_t value) {
        // 0x2C26 sets the low byte and 0x2C27 the high byte of the answer count, so 0x00 then 0x01
        // gives 256; a 0x10 clear does not reset it.
        engineReceive = static_cast<uint16_t>((engineReceive & 0xFF00) | value);
    });
    model->onIspWrite(0x2C27, [this](uint8_t value) {
        engineReceive = static_cast<uint16_t>((engineReceive & 0x00FF) | (value << 8));
    });
}
