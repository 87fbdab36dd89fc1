#ifndef EXAMPLES_PROGRAM_ARGS_H
#define EXAMPLES_PROGRAM_ARGS_H

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// Reads a whole argument as a decimal number within int: blanks before it (as atoi takes
// them), an optional sign, then digits to the end. " 0", "+0" and "-1" are numbers;
// "/dev/video2", "two", "2x", "0x", "2 " and "" are refused rather than read as 0, so a
// mistyped device node never selects another camera.
bool parseNumber(const std::string& text, int& value);

// Takes "--name VALUE" or "--name=VALUE" out of args, leaving the other arguments in order.
// Returns false, with error set, when the option is given without a value or more than once.
bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value, bool& given,
                std::string& error);

// The capture settings of the programs that take [deviceNode [width height [fps]]]:
// width and height only with at least three arguments, the rate only with four; with exactly
// two arguments the second is ignored, and so is everything after the fourth.
struct FrameArguments {
    int deviceNode = 0;
    cv::Size size = cv::Size(1856, 800);
    int fps = 30;
};

// Whether the program uses the device node it is given (demo_rect_frame takes its node from
// its configuration: the argument is never a reason to stop).
enum class DeviceNodeArgument { Used, Unused };

// Reads the frame arguments from the positional arguments; false, with error naming the
// argument, when one that is used is not a number.
bool readFrameArguments(const std::vector<std::string>& args, FrameArguments& frame, std::string& error,
                        DeviceNodeArgument node = DeviceNodeArgument::Used);

// The arguments after the program's name.
std::vector<std::string> argumentsOf(int argc, char** argv);

// Status of a demo whose arguments are refused.
constexpr int argumentErrorStatus = 2;

// Prints "PROGRAM: ERROR" and a line end on standard error; returns argumentErrorStatus.
int refuseArguments(const char* program, const std::string& error);

// Whether text is an IPv4 address in dotted decimal form (and nothing else).
bool isIpv4Address(const std::string& text);

#endif
