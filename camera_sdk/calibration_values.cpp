/*
 * Describes the calibration file's eleven keys and turns a YAML read first into CalibValues and
 * then into UsableCalib. calibReadKeys fixes the order in which the reader returns values.
 * calibValuesOf spreads that order over the struct's fields, and usableCalib checks the fields in
 * the same order, stopping at the first value it cannot use.
 */
#include "calibration_values.h"

#include <sstream>

#include "yaml_values.h"

const CalibShape kCalibXi = {"xi", 1, 1};
const CalibShape kCalibIntrinsic = {"K", 3, 3};
const CalibShape kCalibDistortion = {"D", 1, 4};
const CalibShape kCalibRotation = {"R", 3, 3};
const CalibShape kCalibTranslation = {"T", 3, 1};

// Index k here is matrices[k] in CalibValues and UsableCalib, and values[k + 2] from the reader.
// The Left and Right entries share one shape object each.
const CalibMatrixKey kCalibMatrixKeys[kCalibMatrixCount] = {
    {"LeftXi", &kCalibXi},
    {"LeftIntrinsicMatrix", &kCalibIntrinsic},
    {"LeftDistortionCoefficients", &kCalibDistortion},
    {"LeftRotation", &kCalibRotation},
    {"RightXi", &kCalibXi},
    {"RightIntrinsicMatrix", &kCalibIntrinsic},
    {"RightDistortionCoefficients", &kCalibDistortion},
    {"RightRotation", &kCalibRotation},
    {"Translation", &kCalibTranslation},
};

std::string calibExpectation(const CalibShape& shape)
{
    std::ostringstream text;
    text << "a " << shape.rows << "x" << shape.cols << " matrix of finite numbers";
    return text.str();
}

bool CalibValues::complete() const
{
    // An empty Mat stands for an absent key, so this is true only when both numbers and all nine
    // matrices were found.
    bool all = !serialNumber.empty() && !posNumber.empty();
    for (const cv::Mat& matrix : matrices) all = all && !matrix.empty();
    return all;
}

bool CalibValues::has(const std::string& key) const
{
    if (key == "SerialNumber") return !serialNumber.empty();
    if (key == "PositonNumber") return !posNumber.empty();
    for (size_t k = 0; k < kCalibMatrixCount; ++k)
        if (key == kCalibMatrixKeys[k].key) return !matrices[k].empty();
    // Any key outside the eleven counts as absent.
    return false;
}

namespace {

const std::vector<std::string>& calibReadKeys()
{
    // Built once, on first use, as a function-local static: the two number keys first, then the
    // matrix keys in table order. These are the indices calibValuesOf reads.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all = {"SerialNumber", "PositonNumber"};
        for (const CalibMatrixKey& key : kCalibMatrixKeys) all.push_back(key.key);
        return all;
    }();
    return keys;
}

YamlRead calibValuesOf(YamlRead read, const YamlNumbers& numbers, CalibValues& values)
{
    // Reset first, so a refused read leaves every value empty rather than holding an earlier
    // read's values.
    values = CalibValues{};
    if (read == YamlRead::Refused) return read;
    values.serialNumber = numbers.values[0];
    values.posNumber = numbers.values[1];
    values.serialPlace = numbers.places[0];
    values.posPlace = numbers.places[1];
    for (size_t k = 0; k < kCalibMatrixCount; ++k) {
        values.matrices[k] = numbers.values[k + 2];
        values.matrixPlaces[k] = numbers.places[k + 2];
    }
    return read;
}

}  // namespace

YamlRead readCalibValues(const std::string& path, CalibValues& values, YamlRefusal& refusal)
{
    YamlNumbers numbers;
    return calibValuesOf(readYamlNumbers(path, calibReadKeys(), numbers, refusal), numbers, values);
}

YamlRead readCalibText(const std::string& text, CalibValues& values, YamlRefusal& refusal)
{
    YamlNumbers numbers;
    return calibValuesOf(readYamlNumbersFromText(text, calibReadKeys(), numbers, refusal), numbers, values);
}

bool usableCalib(const CalibValues& values, UsableCalib& usable, YamlRefusal& refusal)
{
    const std::string number = "must be a finite number within the range of int";
    if (!yamlInt(values.serialNumber, usable.serialNumber)) {
        refusal = {"SerialNumber", values.serialPlace, number};
        return false;
    }
    if (!yamlInt(values.posNumber, usable.posNumber)) {
        refusal = {"PositonNumber", values.posPlace, number};
        return false;
    }
    // Matrices are checked after both numbers and in table order, so a bad LeftIntrinsicMatrix is
    // the one reported even when Translation is bad too.
    for (size_t k = 0; k < kCalibMatrixCount; ++k) {
        const CalibShape& shape = *kCalibMatrixKeys[k].shape;
        if (!yamlMatrix(values.matrices[k], shape.rows, shape.cols, usable.matrices[k])) {
            refusal = {kCalibMatrixKeys[k].key, values.matrixPlaces[k], "must be " + calibExpectation(shape)};
            return false;
        }
    }
    return true;
}
