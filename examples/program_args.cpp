#include "program_args.h"

#include <arpa/inet.h>

#include <climits>
#include <cstdio>

bool parseNumber(const std::string& text, int& value)
{
    if (text.empty()) return false;
    long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
        if (number > INT_MAX) return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value, bool& given,
                std::string& error)
{
    const std::string flag = "--" + name;
    given = false;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string found;
        if (arg == flag) {
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            found = args[++i];
        } else if (arg.compare(0, flag.size() + 1, flag + "=") == 0) {
            found = arg.substr(flag.size() + 1);
        } else {
            rest.push_back(arg);
            continue;
        }
        if (given) {
            error = flag + " is given more than once";
            return false;
        }
        given = true;
        value = found;
    }
    args = rest;
    return true;
}

bool readFrameArguments(const std::vector<std::string>& args, FrameArguments& frame, std::string& error)
{
    struct Field {
        size_t index;
        size_t needed;
        const char* name;
        int* target;
    };
    const Field fields[] = {
        {0, 1, "deviceNode", &frame.deviceNode},
        {1, 3, "width", &frame.size.width},
        {2, 3, "height", &frame.size.height},
        {3, 4, "fps", &frame.fps},
    };
    for (const Field& field : fields) {
        if (args.size() < field.needed) continue;
        if (!parseNumber(args[field.index], *field.target)) {
            error = std::string(field.name) + " is not a number: \"" + args[field.index] + "\"";
            return false;
        }
    }
    return true;
}

std::vector<std::string> argumentsOf(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

bool isIpv4Address(const std::string& text)
{
    in_addr address;
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

int refuseArguments(const char* program, const std::string& error)
{
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return argumentErrorStatus;
}
