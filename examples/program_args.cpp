/*
 * Turns a program's arguments into values. argumentsOf copies them after the name, takeOption
 * pulls named options out of that list, and readFrameArguments reads what is left by position,
 * each number through parseNumber. Options must be taken first: a leftover "--host" would sit at a
 * position and be refused as a number. Each refusal comes back as an error text, which
 * refuseArguments prints before the program returns its status.
 */
#include "program_args.h"

#include <arpa/inet.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

bool parseNumber(const std::string& text, int& value)
{
    // Blanks before the number are taken as strtol and atoi take them; after it, nothing.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    // sign keeps the place of an optional sign so that strtol reads it too: for " -12", at is 2
    // after the next line, sign is 1, and strtol gets "-12".
    const size_t sign = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // A lone sign, blanks alone or an empty text are refused here.
    if (at == text.size()) return false;
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    errno = 0;
    const long number = std::strtol(text.c_str() + sign, nullptr, 10);
    // ERANGE catches values beyond long; the bounds catch values that fit a wider long but not
    // int. value is written only on success.
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value, bool& given,
                std::string& error)
{
    const std::string flag = "--" + name;
    // On a refusal args is left as it was, but value may already hold an earlier occurrence.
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

bool readFrameArguments(const std::vector<std::string>& args, FrameArguments& frame, std::string& error,
                        DeviceNodeArgument node)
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
        // Fields are read in order and each writes its target at once, so a later refusal leaves
        // earlier fields already changed.
        if (args.size() < field.needed) continue;
        if (field.target == &frame.deviceNode && node == DeviceNodeArgument::Unused) continue;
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
