#ifndef KIT_TESTS_PROGRAMS_PROGRAM_FIXTURE_H
#define KIT_TESTS_PROGRAMS_PROGRAM_FIXTURE_H

#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "program_run.h"

// Where the kit's programs were built.
inline std::string programPath(const std::string& name) { return std::string(KIT_PROGRAM_DIR) + "/" + name; }

// A configuration file as the camera class reads it: every value a matrix of doubles.
// Keys not given keep the camera's defaults.
void writeConfig(const std::string& path, const std::map<std::string, std::vector<double>>& values);

// The configuration the demos read from their working folder, for the emulated camera on node 0.
std::map<std::string, std::vector<double>> demoConfig();

// A calibration file "calibration.yaml" in the folder, as the kit writes one: the synthetic
// rig's calibration with the given serial and position numbers. Returns its path.
std::string writeRigCalibration(const std::string& folder, int serialNumber, int posNumber = 0);

// The environment of a demo shown on that X display. A demo that draws with GL gets Mesa's GL
// driver preloaded in the sanitizer build: Mesa unloads the driver when the window's display
// closes, and the driver's process-wide caches would then show as leaks of unknown origin.
std::map<std::string, std::string> displayEnvironment(const std::string& display, bool drawsWithGl);

// A program's own lines: its output without the camera class's log records, each of which runs
// from its colour sequence to the reset sequence "\033[0m".
std::string plainLines(const std::string& out);

// The text with its first "%s" replaced by the program's path as it was started.
std::string withProgram(const std::string& text, const std::string& program);

// A looping program that ended as it should: status 0, capture stopped before the camera was
// released, and compute stopped before capture where the program computes.
void expectStoppedThenReleased(const ProgramResult& result, bool computed);

#endif
