// Thousands of files of the forms the camera's files take (as OpenCV writes them and as people
// edit them: keys in any order and of any spelling, comments in any script, blank lines, number
// spellings, line ends, a byte-order mark, more documents), each read by the kit as plain OpenCV
// reads the same file.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "opencv_yaml_reading.h"

namespace {

// A generated file: the kit's text, and the same file as OpenCV reads it (line ends LF, no
// byte-order mark).
struct GeneratedFile {
    std::string kitText;
    std::string openCVText;
};

class FileGenerator {
public:
    explicit FileGenerator(unsigned seed) : rng(seed) {}

    GeneratedFile next()
    {
        // The member is reused by every call, so it is emptied first; otherwise each file would
        // also carry the lines of all earlier files.
        lines.clear();
        // "%YAML:1.0" appears twice among the four headers, so it is picked half the time, and the
        // other two headers one time in four each.
        const char* const headers[] = {"%YAML:1.0", "%YAML:1.0", "%YAML 1.1", "%YAML:1.2"};
        lines.push_back(std::string(pick(headers)) + (chance(10) ? " # " + comment() : ""));
        // The "---" line is left out about one time in five, so some files go straight from the
        // header to the first key.
        if (!chance(20)) lines.push_back("---");
        document();
        // About one file in four gets a second document, closed off from the first by "..." and
        // opened by "---".
        if (chance(25)) {
            lines.push_back("...");
            lines.push_back("---");
            document();
        }
        if (chance(15)) lines.push_back("...");

        GeneratedFile file;
        // LF takes two of the four slots, so it is used half the time; CR LF and a lone CR are
        // used a quarter of the time each.
        const char* const lineEnds[] = {"\n", "\n", "\r\n", "\r"};
        const std::string lineEnd = pick(lineEnds);
        // The byte-order mark goes only into kitText, so openCVText stays the form OpenCV reads.
        if (chance(15)) file.kitText = "\xEF\xBB\xBF";
        for (const std::string& line : lines) {
            // Both texts get the same lines; only kitText takes the chosen line end, while
            // openCVText always ends each line in LF.
            file.kitText += line + lineEnd;
            file.openCVText += line + "\n";
        }
        return file;
    }

private:
    // Gives an even draw from 0 to n - 1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // below(100) runs from 0 to 99, so chance(10) is true for the ten values 0 to 9, that is one
    // time in ten.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N])
    {
        // N is taken from the array's type, so each caller's list can be of any length and every
        // item is equally likely.
        return items[below(static_cast<int>(N))];
    }

    std::string comment()
    {
        // Some comments hold text that would be YAML outside a comment ("---", "rows: 3", a flow
        // sequence), so the readers must skip everything after the '#'.
        const char* const comments[] = {"set on the robot", "für den linken Arm", "100°", "左侧相机", "é è ü ß",
                                        "values: [ 1, 2 ]", "rows: 3", "---", "#"};
        return pick(comments);
    }

    std::string key()
    {
        // Besides the kit's own names, the list holds a lower-case "deviceNode", keys with a
        // space, a dot, a dash, a leading digit, a leading '_', and keys in UTF-8.
        const char* const keys[] = {"LogLevel",       "DeviceNode",    "FrameSize",
                                    "RectifyFrameSize", "FrameRate",   "Threshold",
                                    "Algorithm",      "IpLastSegment", "hFov",
                                    "Transrate",      "Transmode",     "Depthmode",
                                    "SerialNumber",   "PositonNumber", "LeftXi",
                                    "LeftIntrinsicMatrix", "LeftDistortionCoefficients", "LeftRotation",
                                    "RightXi",        "RightIntrinsicMatrix", "RightDistortionCoefficients",
                                    "RightRotation",  "Translation",   "Reserved",
                                    "Board Size",     "camera.name",   "2ndCamera",
                                    "my-note",        "old---value",   "Note",
                                    "_hidden",        "Matrix7",       "deviceNode",
                                    "Kamera für links", "左"};
        return pick(keys);
    }

    std::string integer()
    {
        // Cases 0 to 3 each come up one time in eight; the plain decimal default comes up half the
        // time.
        switch (below(8)) {
        case 0: return "+" + std::to_string(below(300));
        case 1: return "-" + std::to_string(below(300));
        case 2: {
            const char* const hex[] = {"0x1F", "0x0", "0X7f", "-0x10", "+0xA"};
            return pick(hex);
        }
        // below(8) keeps the digit within 0 to 7, so "05" or "00" is always a valid octal
        // spelling.
        case 3: return "0" + std::to_string(below(8));  // octal to OpenCV
        default: return std::to_string(below(100000));
        }
    }

    std::string real()
    {
        // Draws a value in [-1000, 1000); each case below spells some form of it, or a number of
        // its own, in a different way.
        const double value = std::uniform_real_distribution<double>(-1000, 1000)(rng);
        // 64 bytes is ample: the longest spellings, such as "%.16e" or "%.1f" of a value near 1e9,
        // take well under 30 characters.
        char text[64];
        switch (below(10)) {
        case 0: std::snprintf(text, sizeof text, "%.16e", value); break;
        case 1: std::snprintf(text, sizeof text, "%.8e", value); break;
        // Rounds to a whole number and adds a trailing dot; 12.7 becomes "13.", the form OpenCV's
        // writer gives whole reals.
        case 2: std::snprintf(text, sizeof text, "%.0f.", value); break;
        case 3: std::snprintf(text, sizeof text, "%.3f", value); break;
        // Dividing by 1e6 gives small magnitudes, so "%.17g" may switch to an exponent, as in
        // "-0.00012345678901234567" or "1.2345e-05".
        case 4: std::snprintf(text, sizeof text, "%.17g", value / 1e6); break;
        // A fraction with no leading digit, as ".42".
        case 5: std::snprintf(text, sizeof text, ".%d", below(1000)); break;
        // An exponent with no dot, as "7e3".
        case 6: std::snprintf(text, sizeof text, "%de%d", below(100), below(12)); break;
        case 7: {
            const char* const special[] = {".Inf", "-.Inf", "+.Inf", ".Nan", ".NaN", ".inf", "-.nan"};
            return pick(special);
        }
        case 8: std::snprintf(text, sizeof text, "%+.2f", value); break;
        // Multiplying by 1e6 gives up to ten whole digits, as "-999999999.9".
        default: std::snprintf(text, sizeof text, "%.1f", value * 1e6); break;
        }
        return text;
    }

    std::string number() { return chance(50) ? integer() : real(); }

    // Two to four spaces.
    std::string indent() { return std::string(static_cast<size_t>(2 + below(3)), ' '); }

    // An opencv-matrix (or an nd-matrix) of numbers, its entries in any order.
    void matrix(const std::string& name, const std::string& pad)
    {
        const char* const types[] = {"d", "d", "d", "f", "i", "u", "c", "w", "s", "h"};
        // Four files in five use one channel; the rest draw 1 to 4, so one channel can still come
        // up there.
        const int channels = chance(80) ? 1 : 1 + below(4);
        std::string type = pick(types);
        // Three channels of "d" give "3d".
        if (channels > 1) type = std::to_string(channels) + type;
        // A multi-channel type is always quoted; a single-channel one only 15% of the time, in
        // double or single quotes with equal odds.
        const bool quoted = channels > 1 || chance(15);
        const std::string dt = quoted ? (chance(50) ? "\"" + type + "\"" : "'" + type + "'") : type;
        const bool nd = chance(10);
        // A plain matrix can have 0 to 3 rows, so empty matrices occur; an nd-matrix gets 1 to 4,
        // and cols are always 1 to 4.
        const int rows = below(4) + (nd ? 1 : 0), cols = 1 + below(4);
        const auto count = [](int n) { return std::to_string(n); };
        std::vector<std::string> entries;
        if (nd) {
            // The optional third size ", 2" doubles the element count worked out below.
            entries.push_back("sizes: [ " + count(rows) + ", " + count(cols) + (chance(50) ? ", 2" : "") + " ]");
        } else {
            const char* const spellings[] = {"", "", "", "+", "0x"};
            const std::string spelling = pick(spellings);
            // Rows is at most 3 here, so "0x3" names the same count as "3" or "+3".
            entries.push_back("rows: " + (spelling == "0x" ? "0x" + count(rows) : spelling + count(rows)));
            entries.push_back("cols: " + count(cols) + (chance(10) ? " # " + comment() : ""));
        }
        entries.push_back("dt: " + dt);
        // entries[0] is still the sizes entry, because the shuffle comes later. For an nd-matrix
        // of sizes [ 2, 3, 2 ] with one channel the count is 2 * 3 * 1 * 2 = 12.
        const size_t elements =
            static_cast<size_t>(rows * cols * channels) * (nd && entries[0].find(", 2 ]") != std::string::npos ? 2 : 1);
        std::string data = "data: [";
        for (size_t e = 0; e < elements; ++e) data += (e == 0 ? " " : ", ") + number();
        // With no elements the line reads "data: []"; otherwise it reads "data: [ 1, 2 ]".
        data += elements == 0 ? "]" : " ]";
        if (chance(10)) data += " # " + comment();
        entries.push_back(data);
        // Three times in ten, rows, cols, dt and data come in a random order.
        if (chance(30)) std::shuffle(entries.begin(), entries.end(), rng);
        lines.push_back(pad + name + ": !!opencv-" + (nd ? "nd-" : "") + "matrix");
        // The entries sit two to four spaces deeper than the key's own line.
        const std::string inner = pad + indent();
        for (const std::string& entry : entries) {
            if (chance(5)) lines.push_back(inner + "# " + comment());
            lines.push_back(inner + entry);
        }
    }

    void value(const std::string& name)
    {
        // Forms 0 to 64 and 90 to 99 give a matrix at the key itself, three cases in four. The
        // other forms, five in a hundred each, give an integer pair, a scalar, a text, a mapping
        // with a name and an offset, or a mapping holding a matrix.
        const int form = below(100);
        if (form < 65) return matrix(name, "");
        if (form < 70) {
            lines.push_back(name + ": [ " + integer() + ", " + integer() + " ]");
        } else if (form < 75) {
            lines.push_back(name + ": " + number());
        } else if (form < 80) {
            const char* const texts[] = {"\"\"", "\"left arm\"", "'lab 2'", "\"für den Arm\"", "\"左\"", "word"};
            lines.push_back(name + ": " + pick(texts));
        } else if (form < 85) {
            lines.push_back(name + ":");
            const std::string pad = indent();
            lines.push_back(pad + "name: \"rig\"");
            lines.push_back(pad + "offset: " + number());
        } else if (form < 90) {
            lines.push_back(name + ":");
            // The nested matrix is written under the key, one level in, with the fixed key
            // "inner".
            matrix("inner", indent());
        } else {
            matrix(name, "");
        }
    }

    void document()
    {
        // Each document holds 1 to 10 keys.
        const int entries = 1 + below(10);
        for (int e = 0; e < entries; ++e) {
            if (chance(15)) lines.push_back("# " + comment());
            if (chance(10)) lines.push_back("");
            std::string name = key();
            // OpenCV's reader takes a document only when it begins with a letter or '_' (one
            // that begins with a digit is a number to it).
            while (e == 0 && !std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') name = key();
            // Only the first key is drawn again; later keys may be any key in the list, including
            // "2ndCamera" or "左".
            value(name);
        }
    }

    // A single generator is shared by every helper, so the same seed always gives the same
    // sequence of files.
    std::mt19937 rng;
    // Holds the current file's lines, without line ends; next() fills it and then joins the lines.
    std::vector<std::string> lines;
};

}  // namespace

TEST(YamlGeneratedTest, FilesOfTheCamerasFormsReadAsOpenCVReadsThem)
{
    // The seed is fixed, so all 3000 files are the same on every run and a failure can be
    // reproduced.
    FileGenerator generator(0x26ca11b);
    for (int file = 0; file < 3000; ++file) {
        const GeneratedFile generated = generator.next();
        // The trace prints the file's OpenCV text with any failure, so the case can be copied out.
        SCOPED_TRACE("file " + std::to_string(file) + ":\n" + generated.openCVText);
        // The kit reads kitText, with any CR, CR LF or byte-order mark, and OpenCV reads
        // openCVText; both are read for the key list from kitYamlKeys().
        expectReadAsOpenCVReads(generated.kitText, generated.openCVText, kitYamlKeys());
        // Stops at the first file that fails, so one fault does not bury the output under
        // thousands of traces.
        if (HasFailure()) break;
    }
}
