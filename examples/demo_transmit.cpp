// Runs the camera with its own H.264 stream switched on.
//   demo_transmit [--network-prefix A.B.C.]
// The stream goes to the configured robot computer; --network-prefix replaces the first three
// numbers of its address (127.0.0. keeps it on this machine).
#include "export_demo.h"
#include "frame_stream.h"
#include "program_args.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args = argumentsOf(argc, argv);
    std::string prefix, error;
    bool given = false;
    if (!takeOption(args, "network-prefix", prefix, given, error)) return refuseArguments(argv[0], error);
    if (given && prefix.empty()) return refuseArguments(argv[0], "--network-prefix needs a value");
    // Refused with the other arguments, before any camera is touched.
    if (given && !isNetworkPrefix(prefix))
        return refuseArguments(argv[0], "--network-prefix is not three numbers 0 to 255 each followed by a dot: \"" +
                                            prefix + "\"");
    return runExportDemo(true, false, prefix);
}
