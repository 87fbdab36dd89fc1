/*
 * Routes the library log into an open_memstream buffer; text() flushes first, since buffer and
 * length are updated only on flush or close.
 */
#include "log_capture.h"

#include <cstdlib>
#include <stdexcept>

#include "Extension_Unit/Library_Log.h"

LogCapture::LogCapture() : stream(open_memstream(&buffer, &length))
{
    if (stream == nullptr)
        throw std::runtime_error("cannot open a memory stream for the library log");
    SetLog(stream);
}

LogCapture::~LogCapture()
{
    SetLog(nullptr);
    fclose(stream);
    free(buffer);
}

std::string LogCapture::text()
{
    fflush(stream);
    return std::string(buffer, length);
}
