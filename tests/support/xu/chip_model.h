#ifndef KIT_TESTS_XU_CHIP_MODEL_H
#define KIT_TESTS_XU_CHIP_MODEL_H

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "chip_profile.h"
#include "customer_channel.h"
#include "fault_plan.h"
#include "query_trace.h"

// A control behind an extension unit: its length (what GET_LEN answers) and what GET_CUR and
// SET_CUR do. A handler returns 0, or the errno the camera's stall turns into (EPIPE).
struct SelectorHandler {
    uint16_t length = 0;
    std::function<int(uint8_t* data, uint16_t size)> getCur;
    std::function<int(const uint8_t* data, uint16_t size)> setCur;
};

// The camera's ISP as seen through its two extension units (ids 3 and 4), answering
// extension-unit queries the way the Linux uvcvideo driver passes them on:
//  - unknown unit or selector: ENOENT; a query code that is no UVC request: EINVAL;
//  - a size other than the control's length (2 for GET_LEN, 1 for GET_INFO): ENOBUFS;
//  - GET_CUR or SET_CUR on a control that does not offer it: EBADRQC;
//  - a null data pointer: EFAULT (a GET still reaches the camera first).
// Built from a ChipProfile: register selectors 2/3 (ISP) and 4/5 (sensor, whose registers 0
// to 4 hold the identification words) on the profile's ISP unit, and its customer channels.
// Everything else (flash selectors, register side effects) is attached by the code that
// models it, through setSelector and the register hooks.
class ChipModel {
public:
    explicit ChipModel(const ChipProfile& profile);

    // One query as the driver hands it over: 0 answered, else the errno.
    int query(uint8_t unit, uint8_t selector, uint8_t query, uint16_t size, uint8_t* data);

    const ChipProfile& profile() const { return chip; }

    // Controls.
    void setSelector(uint8_t unit, uint8_t selector, SelectorHandler handler);
    void removeSelector(uint8_t unit, uint8_t selector);
    bool hasSelector(uint8_t unit, uint8_t selector) const;

    // ISP registers. Hooks replace plain storage for one address: a write hook sees every
    // value written, a read hook supplies every value read.
    uint8_t ispRegister(uint16_t address) const;
    void setIspRegister(uint16_t address, uint8_t value);
    void onIspWrite(uint16_t address, std::function<void(uint8_t)> hook);
    void onIspRead(uint16_t address, std::function<uint8_t()> hook);
    // Every register write the host made, in order (address, value).
    const std::vector<std::pair<uint16_t, uint8_t>>& ispWrites() const { return registerWrites; }

    // Sensor registers; 0 to 4 are the identification words.
    uint16_t sensorRegister(uint16_t address) const;
    void setSensorRegister(uint16_t address, uint16_t value);
    void setIdentification(const std::array<uint16_t, 5>& words);

    // A customer channel of the profile; asking for one the chip lacks is a fault of the test.
    CustomerChannel& customer(uint8_t unit, uint8_t selector);

    // Called with every query as it arrives, before it is answered: a test acts at a chosen
    // moment of what the host does (null: none).
    void watchQueries(std::function<void(uint8_t unit, uint8_t selector, uint8_t query)> watcher)
    {
        queryWatcher = std::move(watcher);
    }

    FaultPlan& faults() { return faultPlan; }
    QueryTrace& trace() { return queryTrace; }
    // Tracing is on from the start; long runs (benchmarks) may turn it off.
    void setTracing(bool on) { tracing = on; }
    // The clock stamped on trace entries.
    void setTimeSource(std::function<uint64_t()> source) { timeSource = std::move(source); }

private:
    void installRegisterSelectors();
    void installCustomerChannel(uint8_t unit, uint8_t selector);
    uint8_t readIsp(uint16_t address);
    void writeIsp(uint16_t address, uint8_t value);

    ChipProfile chip;
    std::map<std::pair<uint8_t, uint8_t>, SelectorHandler> selectors;
    std::map<std::pair<uint8_t, uint8_t>, CustomerChannel> channels;
    std::map<uint16_t, uint8_t> isp;
    std::map<uint16_t, std::function<void(uint8_t)>> writeHooks;
    std::map<uint16_t, std::function<uint8_t()>> readHooks;
    std::vector<std::pair<uint16_t, uint8_t>> registerWrites;
    std::map<uint16_t, uint16_t> sensor;
    uint16_t ispAddress = 0;
    uint16_t sensorAddress = 0;
    FaultPlan faultPlan;
    QueryTrace queryTrace;
    bool tracing = true;
    std::function<uint64_t()> timeSource;
    std::function<void(uint8_t, uint8_t, uint8_t)> queryWatcher;
};

#endif
