#ifndef CAMERA_SDK_YAML_MATRIX_H
#define CAMERA_SDK_YAML_MATRIX_H

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "yaml_refusal.h"
#include "yaml_scalar.h"

// A matrix as OpenCV's cv::FileStorage writes one and reads it back with `node >> cv::Mat`:
//
//   Name: !!opencv-matrix        (!!opencv-nd-matrix: sizes in place of rows and cols)
//      rows: 3
//      cols: 1
//      dt: d                     (element type: u c w s i f d h, with a channel count: "3d")
//      data: [ 1., 2., 3. ]
//
// OpenCV looks the entries up by name whatever the tag (the first of each name counts,
// others are ignored) and takes:
//   - rows >= 0: a rows x cols matrix; rows absent or below 0: the sizes, 1 to 32 of them
//     (one size makes a column); rows, cols and sizes are rounded as cvRound does;
//   - dt: one element type, with a channel count below 512 ("dd" and "d2d" are "3d");
//   - data: as many numbers as the shape holds, each converted as cv::saturate_cast does
//     (7.5 into an int element gives 8, 300 into a byte 255).
// The kit builds the same matrix from the entries libyaml read, and says why where OpenCV's
// reader would give none.

// One entry that holds a single value (rows, cols, dt).
struct YamlMatrixEntry {
    bool present = false;
    bool scalar = false;  // a scalar, not a collection
    YamlScalar value;
    std::string text;
    YamlPlace place;
};

// The numbers of a list entry (data, sizes).
struct YamlMatrixList {
    bool present = false;
    YamlPlace place;
    std::vector<YamlScalar> numbers;  // one per item, numbers or not
    // The first item that is no number: where it stands and what it is (its text in quotes,
    // or "a sequence" and the like).
    bool allNumbers = true;
    YamlPlace badPlace;
    std::string badItem;

    // Adds one item of the list.
    void add(const YamlScalar& item, const YamlPlace& where, const std::string& what);
    // Empties the list, keeping its memory for the next.
    void clear();
};

struct YamlMatrixParts {
    YamlPlace place;  // where the mapping begins
    YamlMatrixEntry rows, cols, dt;
    YamlMatrixList sizes, data;

    void clear();
};

// The matrix OpenCV reads from the entries. False where OpenCV's reader gives none, with
// the place and the reason (a phrase that follows the key: "has no dt").
bool buildYamlMatrix(const YamlMatrixParts& parts, cv::Mat& matrix, YamlPlace& place, std::string& reason);

#endif
