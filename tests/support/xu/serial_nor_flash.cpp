/*
 * Defines the test flash parts and emulates an SPI NOR flash one clocked byte at a time: transfer
 * records each byte after select and answers from ids, status or memory, and release executes the
 * collected command. Successful erases, programs and status writes set busy, and each erase or
 * program spends the write enable.
 */
#include "serial_nor_flash.h"

#include <algorithm>

FlashPart mx25l512Part()
{
    return {{0xC2, 0x20, 0x10}, {0xC2, 0x05}, {0x05}, 0x20, false, 0x40000};
}
FlashPart pm25ld512Part()
{
    return {{0x7F, 0x9D, 0x20}, {0x9D, 0x05}, {0x05}, 0xD7, false, 0x40000};
}
FlashPart sst25vf512Part()
{
    // An older part: no JEDEC id (the bus floats high), identified by 0x90.
    return {{0xFF, 0xFF, 0xFF}, {0xBF, 0x48}, {0x48}, 0x20, true, 0x40000};
}
FlashPart en25q40aPart()
{
    return {{0x1C, 0x30, 0x13}, {0x1C, 0x12}, {0x12}, 0x20, false, 0x40000};
}
FlashPart at25sf041Part()
{
    return {{0x1F, 0x84, 0x01}, {0x1F, 0x12}, {0x12}, 0x20, false, 0x40000};
}

SerialNorFlash::SerialNorFlash(FlashPart flashPart) : part(std::move(flashPart)), memory(part.size, 0xFF) {}

void SerialNorFlash::scriptIdentifications(std::vector<std::vector<uint8_t>> answers)
{
    idScript = std::move(answers);
    idTurn = 0;
}

void SerialNorFlash::select()
{
    isSelected = true;
    command.clear();
}

void SerialNorFlash::release()
{
    // Only a release after a select executes, so a stray release does nothing.
    if (isSelected)
        execute();
    isSelected = false;
    command.clear();
}

uint32_t SerialNorFlash::address() const
{
    // Bytes 1 to 3 are big-endian and wrap at the memory size: 04 00 10 in a 0x40000-byte part
    // gives 0x10.
    return (static_cast<uint32_t>(command[1]) << 16 | static_cast<uint32_t>(command[2]) << 8 | command[3]) %
           static_cast<uint32_t>(memory.size());
}

// The byte driven back while the byte at `position` (0 = the opcode) is clocked.
uint8_t SerialNorFlash::answer(size_t position)
{
    // Position 0 is the opcode slot and drives 0xFF; a busy flash answers only status reads.
    if (position == 0 || (busy() && command[0] != 0x05))
        return 0xFF;
    auto cycle = [](const std::vector<uint8_t>& bytes, size_t index) -> uint8_t {
        return bytes.empty() ? 0xFF : bytes[index % bytes.size()];
    };
    switch (command[0]) {
    case 0x9F: return cycle(scriptedId.empty() ? part.jedecId : scriptedId, position - 1);
    // 0x90 and 0xAB answer from the fifth byte, after three address or dummy bytes.
    case 0x90: return position < 4 ? 0xFF : cycle(part.manufacturerId, position - 4);
    case 0xAB: return position < 4 ? 0xFF : cycle(part.electronicId, position - 4);
    case 0x05: return statusRegister;
    case 0x03:
    case 0x0B: {
        // 0x0B takes one more byte after the address, so its data starts one position later than
        // for 0x03.
        const size_t first = command[0] == 0x03 ? 4 : 5;
        if (position < first)
            return 0xFF;
        return memory[(address() + position - first) % memory.size()];
    }
    default: return 0xFF;
    }
}

uint8_t SerialNorFlash::transfer(uint8_t out)
{
    if (!isSelected)
        return 0xFF;
    command.push_back(out);
    // Each 0x9F opcode takes the next scripted answer; once the script runs out, the last one
    // repeats.
    if (command.size() == 1 && out == 0x9F && !idScript.empty()) {
        scriptedId = idScript[std::min(idTurn, idScript.size() - 1)];
        ++idTurn;
    }
    return answer(command.size() - 1);
}

void SerialNorFlash::execute()
{
    if (command.empty())
        return;
    const uint8_t opcode = command[0];
    // While busy, a released status read with at least one answer byte ends the operation; other
    // commands are counted and dropped.
    if (busy()) {
        // The operation under way finishes while its status is read.
        if (opcode == 0x05 && command.size() >= 2)
            statusRegister &= static_cast<uint8_t>(~kBusy);
        else if (opcode != 0x05)
            ++ignoredBusyCount;
        return;
    }
    if (opcode == 0x06) {
        statusRegister |= kWriteEnable;
    } else if (opcode == 0x04) {
        statusRegister &= static_cast<uint8_t>(~kWriteEnable);
    } else if (opcode == 0x50 && part.statusEnable) {
        statusWriteEnabled = true;
    } else if (opcode == 0x01 && command.size() >= 2) {
        if ((statusRegister & kWriteEnable) != 0 || statusWriteEnabled)
            statusRegister = static_cast<uint8_t>((command[1] & (kProtectBits | 0x80)) | kBusy);
        statusWriteEnabled = false;
    } else if (opcode == 0xC7 || opcode == 0x60) {
        // Counted before the write check, so a refused chip erase is still counted.
        ++chipEraseCount;
        if (writable()) {
            std::fill(memory.begin(), memory.end(), 0xFF);
            statusRegister |= kBusy;
        }
        statusRegister &= static_cast<uint8_t>(~kWriteEnable);
    } else if (opcode == part.sectorErase && command.size() >= 4) {
        // Any address inside a sector erases all of it: 0x1234 erases 0x1000 to 0x1FFF.
        const uint32_t sector = address() & ~0xFFFu;
        const bool done = writable();
        eraseLog.push_back({sector, statusRegister, done});
        if (done) {
            std::fill_n(memory.begin() + sector, 0x1000, 0xFF);
            statusRegister |= kBusy;
        }
        statusRegister &= static_cast<uint8_t>(~kWriteEnable);
    } else if (opcode == 0x02 && command.size() >= 4) {
        if (writable()) {
            const uint32_t start = address();
            for (size_t i = 4; i < command.size(); ++i)
                memory[(start + i - 4) % memory.size()] &= command[i];
            statusRegister |= kBusy;
        } else {
            ++refusedProgramCount;
        }
        statusRegister &= static_cast<uint8_t>(~kWriteEnable);
    }
}
