/*
 * Checks the kit's YAML reader against cv::FileStorage, key by key. The keys come from the caller
 * and from every map document OpenCV parses. For each key it records what `fs[key] >> cv::Mat`
 * yields, then reads every key that did not throw from the kit text in a single readYamlText call
 * and matches the results in order. A key where OpenCV throws is asked for alone and must be
 * refused under its own name. sameMatrix decides equality from type, shape and raw bytes.
 */
#include "opencv_yaml_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <opencv2/core.hpp>

#include "yaml_reader.h"

namespace {

// What OpenCV gives for one key.
struct OpenCVValue {
    std::string key;
    // Whether OpenCV's node for the key is non-empty.
    bool present = false;
    // Set when extracting a matrix threw; such a key has no matrix to compare and is expected to
    // be refused instead.
    bool throws = false;
    cv::Mat matrix;
};

::testing::AssertionResult sameMatrix(const cv::Mat& kit, const cv::Mat& expected)
{
    // Shape and type are checked first, so the byte count later taken from `expected` also bounds
    // `kit`'s data.
    if (kit.type() != expected.type() || kit.dims != expected.dims || !(kit.size == expected.size)) {
        return ::testing::AssertionFailure() << "type " << kit.type() << " dims " << kit.dims << " size "
                                             << kit.size << ", OpenCV gives type " << expected.type() << " dims "
                                             << expected.dims << " size " << expected.size;
    }
    const size_t bytes = expected.total() * expected.elemSize();
    // Comparing raw bytes rather than values counts NaN as equal to NaN and tells -0 apart from 0.
    if (bytes != 0 && std::memcmp(kit.data, expected.data, bytes) != 0) {
        return ::testing::AssertionFailure() << "elements differ: " << kit.reshape(1, 1) << ", OpenCV gives "
                                             << expected.reshape(1, 1);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

const std::vector<std::string>& kitYamlKeys()
{
    // Built once on the first call; the returned reference stays valid for the whole program.
    static const std::vector<std::string> keys = {
        "LogLevel",  "DeviceNode", "FrameSize",     "RectifyFrameSize",           "FrameRate",
        "Threshold", "Algorithm",  "IpLastSegment", "hFov",                       "Transrate",
        "Transmode", "Depthmode",  "SerialNumber",  "PositonNumber",              "LeftXi",
        "LeftIntrinsicMatrix",     "LeftDistortionCoefficients",                  "LeftRotation",
        "RightXi",   "RightIntrinsicMatrix",        "RightDistortionCoefficients", "RightRotation",
        "Translation"};
    return keys;
}

void expectReadAsOpenCVReads(const std::string& kitText, const std::string& openCVText,
                             const std::vector<std::string>& keys)
{
    cv::FileStorage plain;
    // Malformed text can either throw or leave the storage unopened; each case fails the test and
    // returns.
    try {
        plain.open(openCVText, cv::FileStorage::READ | cv::FileStorage::MEMORY);
    } catch (const cv::Exception& e) {
        FAIL() << "OpenCV does not read the text: " << e.what();
    }
    ASSERT_TRUE(plain.isOpened()) << "OpenCV does not read the text";
    std::vector<std::string> all = keys;
    // Walks the documents until the root comes back empty and skips roots that are not maps; `all`
    // keeps first-seen order with no duplicates.
    for (int document = 0;; ++document) {
        const cv::FileNode root = plain.root(document);
        if (root.empty()) break;
        if (!root.isMap()) continue;
        for (const std::string& key : root.keys()) {
            if (std::find(all.begin(), all.end(), key) == all.end()) all.push_back(key);
        }
    }

    std::vector<OpenCVValue> expected;
    for (const std::string& key : all) {
        OpenCVValue value;
        value.key = key;
        const cv::FileNode node = plain[key];
        value.present = !node.empty();
        try {
            // Extraction is attempted for absent keys too, so a throw is recorded whatever the
            // node holds.
            node >> value.matrix;
        } catch (...) {
            value.throws = true;
        }
        expected.push_back(value);
    }

    // Every key OpenCV reads, in one read of the kit.
    std::vector<std::string> readable;
    for (const OpenCVValue& value : expected) {
        if (!value.throws) readable.push_back(value.key);
    }
    std::vector<YamlValue> values;
    YamlRefusal refusal;
    // A refusal here ends the check, and the message gives the key and its line and column.
    ASSERT_EQ(readYamlText(kitText, readable, values, refusal), YamlRead::Read)
        << refusal.key << " line " << refusal.place.line << " column " << refusal.place.column << ": "
        << refusal.reason;
    // `values` holds one entry per readable key in the order asked, so advancing `next` only on
    // keys that did not throw keeps the two in step. For example, keys A (throws), B and C give
    // readable {B, C}, so B takes values[0] and C takes values[1].
    size_t next = 0;
    for (const OpenCVValue& value : expected) {
        SCOPED_TRACE(value.key);
        if (value.throws) {
            // OpenCV gives no matrix: the kit refuses the text when asked for this key.
            std::vector<YamlValue> one;
            YamlRefusal why;
            // Asking for this key alone means the refusal can only name this key.
            EXPECT_EQ(readYamlText(kitText, {value.key}, one, why), YamlRead::Refused);
            EXPECT_EQ(why.key, value.key);
            continue;
        }
        const YamlValue& kit = values[next++];
        // Presence is always compared; matrices are compared only where OpenCV found the key.
        EXPECT_EQ(kit.present, value.present);
        if (value.present) {
            EXPECT_TRUE(sameMatrix(kit.matrix, value.matrix));
        }
    }
}
