/*
 * Emulates a camera ISP behind uvcvideo's extension-unit queries. query checks a request in the
 * driver's order, consults the fault plan, and then calls the SelectorHandler stored under (unit,
 * selector); every exit passes through one finish step that records the trace entry. Register
 * selectors form address/data pairs, and ISP accesses go through readIsp and writeIsp, which apply
 * per-address hooks and log each write so that other test models can attach side effects.
 */
#include "chip_model.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <linux/usb/video.h>

namespace {
uint16_t littleEndian16(const uint8_t* data)
{
    return static_cast<uint16_t>(data[0] | (data[1] << 8));
}
void putLittleEndian16(uint8_t* data, uint16_t value)
{
    data[0] = static_cast<uint8_t>(value & 0xFF);
    data[1] = static_cast<uint8_t>(value >> 8);
}
}  // namespace

// Order matters: profile registers first, then the identification words overwrite sensor registers
// 0 to 4. Customer channels come last, so a channel at a register selector's (unit, selector)
// replaces it.
ChipModel::ChipModel(const ChipProfile& profile) : chip(profile)
{
    for (const auto& [address, value] : chip.ispRegisters)
        isp[address] = value;
    setIdentification(chip.identification);
    installRegisterSelectors();
    for (const CustomerChannelAddress& setup : chip.customerChannels)
        installCustomerChannel(setup.unit, setup.selector);
}

// A two-byte control that reads and writes one 16-bit value, low byte first.
static SelectorHandler wordControl(std::function<uint16_t()> get, std::function<void(uint16_t)> set)
{
    // The handlers ignore size because query has already required it to equal the length 2.
    return {2,
            [get](uint8_t* data, uint16_t) {
                putLittleEndian16(data, get());
                return 0;
            },
            [set](const uint8_t* data, uint16_t) {
                set(littleEndian16(data));
                return 0;
            }};
}

void ChipModel::installRegisterSelectors()
{
    const uint8_t unit = chip.ispUnit;
    // Example: SET_CUR on selector 2 with bytes 34 20 sets ispAddress to 0x2034. SET_CUR on
    // selector 3 with 01 then writes 0x01 there through writeIsp, so hooks and the write log
    // apply.
    setSelector(unit, 2, wordControl([this] { return ispAddress; }, [this](uint16_t a) { ispAddress = a; }));
    setSelector(unit, 3,
                {1,
                 [this](uint8_t* data, uint16_t) {
                     data[0] = readIsp(ispAddress);
                     return 0;
                 },
                 [this](const uint8_t* data, uint16_t) {
                     writeIsp(ispAddress, data[0]);
                     return 0;
                 }});
    setSelector(unit, 4, wordControl([this] { return sensorAddress; }, [this](uint16_t a) { sensorAddress = a; }));
    // Sensor writes go straight into the map, with no hooks and no write log.
    setSelector(unit, 5, wordControl([this] { return sensorRegister(sensorAddress); },
                                     [this](uint16_t v) { sensor[sensorAddress] = v; }));
}

int ChipModel::query(uint8_t unit, uint8_t selector, uint8_t code, uint16_t size, uint8_t* data)
{
    // The watcher sees every query, even one later rejected for its unit or size.
    if (queryWatcher)
        queryWatcher(unit, selector, code);
    TraceEntry entry{unit, selector, code, size, {}, timeSource ? timeSource() : 0, 0};
    // entry is moved into the trace, so each path calls finish exactly once. With tracing off the
    // errno still returns; without a time source entries are stamped 0.
    auto finish = [&](int error) {
        entry.error = error;
        if (tracing)
            queryTrace.add(std::move(entry));
        return error;
    };

    // The driver's own checks, in its order: unit, control, query code, size, buffer.
    if (unit != 3 && unit != 4)
        return finish(ENOENT);
    auto found = selectors.find({unit, selector});
    if (found == selectors.end())
        return finish(ENOENT);
    const SelectorHandler& handler = found->second;
    // Example: GET_CUR on selector 3 (length 1) with size 2 fails with ENOBUFS, while GET_LEN on
    // that control needs size 2.
    uint16_t expected = handler.length;
    bool requested = true;  // the control offers this request
    switch (code) {
    case UVC_GET_LEN: expected = 2; break;
    case UVC_GET_INFO: expected = 1; break;
    case UVC_GET_CUR: requested = static_cast<bool>(handler.getCur); break;
    case UVC_SET_CUR: requested = static_cast<bool>(handler.setCur); break;
    case UVC_GET_MIN:
    case UVC_GET_MAX:
    case UVC_GET_RES:
    case UVC_GET_DEF: break;
    default: return finish(EINVAL);
    }
    // Size is checked before support, so a wrong size on an unsupported GET_CUR reports ENOBUFS
    // rather than EBADRQC.
    if (size != expected)
        return finish(ENOBUFS);
    if (!requested)
        return finish(EBADRQC);
    if (code == UVC_SET_CUR) {
        if (data == nullptr)
            return finish(EFAULT);
        // The sent bytes are recorded before the fault plan runs, so an injected failure still
        // shows what the host sent.
        entry.bytes.assign(data, data + size);
    }
    // Faults are injected only into queries that passed every driver check.
    if (const int injected = faultPlan.take(unit, selector, code); injected != 0)
        return finish(injected);

    // The camera's side: the control's own bytes.
    std::vector<uint8_t> control(expected, 0);
    int error = 0;
    if (code == UVC_GET_LEN) {
        putLittleEndian16(control.data(), handler.length);
    } else if (code == UVC_GET_INFO) {
        // Example: a control with both handlers answers 0x03; one with only getCur answers 0x01.
        control[0] = static_cast<uint8_t>((handler.getCur ? 0x01 : 0) | (handler.setCur ? 0x02 : 0));
    } else if (code == UVC_GET_CUR) {
        error = handler.getCur(control.data(), handler.length);
    } else if (code == UVC_SET_CUR) {
        std::memcpy(control.data(), data, size);
        error = handler.setCur(control.data(), handler.length);
    }
    // GET_MIN, GET_MAX, GET_RES and GET_DEF of these controls answer zeros.
    if (error != 0)
        return finish(error);
    // Reached only after the handler succeeded, so on a handler error the caller's buffer is left
    // as it was.
    if (code != UVC_SET_CUR) {
        // The driver copies the answer back to the caller last.
        if (data == nullptr)
            return finish(EFAULT);
        std::memcpy(data, control.data(), size);
        entry.bytes.assign(data, data + size);
    }
    return finish(0);
}

void ChipModel::setSelector(uint8_t unit, uint8_t selector, SelectorHandler handler)
{
    selectors[{unit, selector}] = std::move(handler);
}

void ChipModel::removeSelector(uint8_t unit, uint8_t selector)
{
    selectors.erase({unit, selector});
}

bool ChipModel::hasSelector(uint8_t unit, uint8_t selector) const
{
    return selectors.count({unit, selector}) != 0;
}

uint8_t ChipModel::ispRegister(uint16_t address) const
{
    auto found = isp.find(address);
    return found == isp.end() ? 0 : found->second;
}

void ChipModel::setIspRegister(uint16_t address, uint8_t value)
{
    isp[address] = value;
}

void ChipModel::onIspWrite(uint16_t address, std::function<void(uint8_t)> hook)
{
    writeHooks[address] = std::move(hook);
}

void ChipModel::onIspRead(uint16_t address, std::function<uint8_t()> hook)
{
    readHooks[address] = std::move(hook);
}

uint8_t ChipModel::readIsp(uint16_t address)
{
    auto hook = readHooks.find(address);
    return hook != readHooks.end() ? hook->second() : ispRegister(address);
}

void ChipModel::writeIsp(uint16_t address, uint8_t value)
{
    // Logged before the hook runs, so a hook can inspect the whole write sequence including this
    // write; with a hook the value is not stored.
    registerWrites.emplace_back(address, value);
    auto hook = writeHooks.find(address);
    if (hook != writeHooks.end())
        hook->second(value);
    else
        isp[address] = value;
}

uint16_t ChipModel::sensorRegister(uint16_t address) const
{
    auto found = sensor.find(address);
    return found == sensor.end() ? 0 : found->second;
}

void ChipModel::setSensorRegister(uint16_t address, uint16_t value)
{
    sensor[address] = value;
}

void ChipModel::setIdentification(const std::array<uint16_t, 5>& words)
{
    for (uint16_t i = 0; i < words.size(); ++i)
        sensor[i] = words[i];
}

// Throws std::logic_error with the unit and selector in its message.
CustomerChannel& ChipModel::customer(uint8_t unit, uint8_t selector)
{
    auto found = channels.find({unit, selector});
    if (found == channels.end())
        throw std::logic_error("the emulated chip has no customer control on unit " + std::to_string(unit) +
                               ", selector " + std::to_string(selector));
    return found->second;
}

void ChipModel::installCustomerChannel(uint8_t unit, uint8_t selector)
{
    // std::map entries keep their addresses as other entries are added, so the handlers can hold
    // this pointer while the entry exists.
    CustomerChannel* channel = &channels[{unit, selector}];
    setSelector(unit, selector,
                {CustomerChannel::kLength,
                 [channel](uint8_t* data, uint16_t size) {
                     channel->read(data, size);
                     return 0;
                 },
                 [channel](const uint8_t* data, uint16_t size) {
                     channel->write(data, size);
                     return 0;
                 }});
}
