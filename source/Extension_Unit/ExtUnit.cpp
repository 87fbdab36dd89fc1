#include "Extension_Unit/ExtUnit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <linux/uvcvideo.h>

#include "Extension_Unit/XU_Platform.h"

static_assert(UVCIOC_CTRL_QUERY == XU_UVCIOC_CTRL_QUERY, "the driver's query request number");

namespace {

constexpr int kMaxAttempts = 5;
// Giving up after the fourth attempt or later is reported, always as four retries.
constexpr int kReportedRetries = 4;
// The pause the camera needs before every unpaired query.
constexpr uint32_t kSingleTransferPauseUs = 1000;

bool Worth_Retrying(int error)
{
    return error == EINTR || error == EAGAIN || error == ETIMEDOUT;
}

// Issues one query, repeating it at once while the driver reports a passing condition.
int32_t xioctl(int32_t fd, uvc_xu_control_query* query)
{
    XU_Platform& platform = XU_Current_Platform();
    int attempts = 0;
    int error = 0;
    do {
        ++attempts;
        if (platform.Ioctl(fd, UVCIOC_CTRL_QUERY, query) == 0)
            return 0;
        error = errno;
    } while (Worth_Retrying(error) && attempts < kMaxAttempts);
    if (attempts >= kReportedRetries) {
        fprintf(stderr, "V4L2_CORE: ioctl (%i) retried %i times - giving up: %s)\n",
                static_cast<int>(XU_UVCIOC_CTRL_QUERY), kReportedRetries, strerror(error));
    }
    return -1;
}

// A record whose answer lands in its own u_rev may not ask for more bytes than u_rev holds.
bool Fits_Reply_Word(const _Windows_UVC_XU_control_& record)
{
    return record.w_Length <= sizeof(record.u_rev);
}

uvc_xu_control_query Query_Of(const _Windows_UVC_XU_control_& record, uint8_t* data)
{
    uvc_xu_control_query query{};
    query.unit = static_cast<uint8_t>(record.w_Index & 0xFF);
    query.selector = static_cast<uint8_t>(record.w_Value & 0xFF);
    query.query = record.b_Request;
    query.size = record.w_Length;
    query.data = data;
    return query;
}

}  // namespace

ExtUnit::ExtUnit() : m_dwNodeId(0), dev_fd(0) {}

ExtUnit::~ExtUnit() = default;

int32_t ExtUnit::EXT_UNIT_IO(_Windows_UVC_XU_control_* pWindows_Unit)
{
    return V4L2_UNIT_IO(pWindows_Unit);
}

int32_t ExtUnit::EXT_UNIT_IO(_Windows_XU_control_unit* pWindows_Unit)
{
    return V4L2_UVC_xu_control_unit_transfer(pWindows_Unit);
}

int32_t ExtUnit::put_Property(uint32_t PropertyId, uint32_t ulSize, uint8_t* pValue)
{
    _Windows_UVC_XU_control_ record{XU_REQUEST_OUT, XU_SET_CUR, static_cast<uint16_t>(PropertyId),
                                    m_dwNodeId, static_cast<uint16_t>(ulSize), pValue, 0};
    return EXT_UNIT_IO(&record);
}

int32_t ExtUnit::get_Property(uint32_t PropertyId, uint32_t ulSize, uint8_t* pValue)
{
    _Windows_UVC_XU_control_ record{XU_REQUEST_IN, XU_GET_CUR, static_cast<uint16_t>(PropertyId),
                                    m_dwNodeId, static_cast<uint16_t>(ulSize), pValue, 0};
    return EXT_UNIT_IO(&record);
}

int32_t ExtUnit::set_CameraControl(int32_t fd)
{
    dev_fd = fd;
    return 0;
}

int32_t ExtUnit::set_V4L2(int32_t fd, uint16_t EXIDINDEX)
{
    dev_fd = fd;
    m_dwNodeId = EXIDINDEX;
    return 0;
}

int32_t ExtUnit::V4L2_UVC_xu_control_unit_transfer(V4L2_UVC_xu_control_unit* unit)
{
    if (unit == nullptr)
        return -1;
    // The GET_LEN answer lands in the low bytes of get_len.u_rev (the camera sends two
    // bytes, low byte first); a failed query leaves the template's preset there.
    int32_t first = -1;
    if (Fits_Reply_Word(unit->get_len)) {
        uvc_xu_control_query length_query =
            Query_Of(unit->get_len, reinterpret_cast<uint8_t*>(&unit->get_len.u_rev));
        first = xioctl(dev_fd, &length_query);
    }
    unit->get_len.p_data = nullptr;
    uvc_xu_control_query value_query = Query_Of(unit->cur, unit->cur.p_data);
    const int32_t second = xioctl(dev_fd, &value_query);
    return (first == 0 && second == 0) ? 0 : -1;
}

int32_t ExtUnit::V4L2_UNIT_IO(pV4L2_UVC_xu_control pV4L2_Unit)
{
    if (pV4L2_Unit == nullptr)
        return -1;
    XU_Current_Platform().Usleep(kSingleTransferPauseUs);
    // The driver refuses a GET_LEN without a buffer; like the two-phase transfer, a GET_LEN
    // record without one receives its answer in u_rev.
    uint8_t* data = pV4L2_Unit->p_data;
    if (data == nullptr && pV4L2_Unit->b_Request == XU_GET_LEN) {
        if (!Fits_Reply_Word(*pV4L2_Unit))
            return -1;
        data = reinterpret_cast<uint8_t*>(&pV4L2_Unit->u_rev);
    }
    uvc_xu_control_query query = Query_Of(*pV4L2_Unit, data);
    return xioctl(dev_fd, &query);
}
