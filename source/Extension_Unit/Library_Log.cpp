#include "Extension_Unit/Library_Log.h"

#include <cstdarg>

FILE* pLog = nullptr;

extern "C" void SetLog(FILE* p)
{
    pLog = p;
}

void Log_Keyed(const char* key, const char* value_format, ...)
{
    if (pLog == nullptr)
        return;
    // Printing key and value separately gives the same line as joining the two formats,
    // without a joining buffer that a long value format could overrun.
    fprintf(pLog, "\r\n[%s]=", key);
    va_list args;
    va_start(args, value_format);
    vfprintf(pLog, value_format, args);
    va_end(args);
}

void Log_Line(const char* format, ...)
{
    if (pLog == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(pLog, format, args);
    va_end(args);
}

void Log_Trace(const char* file, int line, const char* operation)
{
    if (pLog == nullptr)
        return;
    fprintf(pLog, "\r\n %s(%d)-%s\r\n", file, line, operation);
}
