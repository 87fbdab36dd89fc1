// Runs the camera with its frame-share segment switched on.
#include "export_demo.h"

int main() { return runExportDemo(false, true, std::string()); }
