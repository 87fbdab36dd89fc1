#ifndef XU_CAMERA_LIBRARY_LOG_H
#define XU_CAMERA_LIBRARY_LOG_H

#include <cstdio>

// The library's one diagnostic stream; null (off) until a program sets it.
extern FILE* pLog;

// Sets the stream (null turns the log off). The stream stays the caller's: the library
// never opens, flushes or closes it.
extern "C" void SetLog(FILE* p);

// A keyed line: "\r\n[key]=" followed by the value printed with its own format.
void Log_Keyed(const char* key, const char* value_format, ...) __attribute__((format(printf, 2, 3)));

// A line with a format of its own.
void Log_Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A trace line "\r\n file(line)-operation\r\n" for a step of an operation.
void Log_Trace(const char* file, int line, const char* operation);

#define XU_LOG_TRACE(operation) Log_Trace(__FILE__, __LINE__, operation)

#endif
