/*
 * Rebuilds the matrix OpenCV's reader would make from the rows, cols, sizes, dt and data entries
 * gathered in YamlMatrixParts, or gives a place and a reason where it would make none. A caller
 * fills the parts, with list items going through YamlMatrixList::add, and then calls
 * buildYamlMatrix; clear readies both structures for the next matrix. The build settles the shape
 * first, then the element type, then checks the data count before allocating and converting the
 * numbers.
 */
#include "yaml_matrix.h"

#include <cstdlib>
#include <cstring>

namespace {

// This bounds both the shape array and the number of sizes accepted.
constexpr int kMaxDims = 32;  // as cv::Mat takes them

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The element type OpenCV decodes from `dt`, or -1: a run of type letters, each with an
// optional count before it; runs of one letter add up; one letter must remain.
int elementType(const std::string& dt)
{
    // A letter's position in this string is its depth code: 'u' is 0, 'd' is 6 and 'h' is 7.
    static const char letters[] = "ucwsifdh";  // CV_8U ... CV_64F, CV_16F
    long long channels = 0;
    int depth = -1;
    int count = 0;
    for (size_t at = 0; at < dt.size(); ++at) {
        const char c = dt[at];
        // A count applies only to the next letter and is reset after it, and at stops on the last
        // digit so the loop's ++ lands on that letter. For "3d", 'd' adds 3 channels, giving a
        // 3-channel CV_64F type; "d2d" adds 1 and then 2, which also gives 3.
        if (isDigit(c)) {
            char* end = nullptr;
            count = static_cast<int>(std::strtol(dt.c_str() + at, &end, 10));
            at = static_cast<size_t>(end - dt.c_str()) - 1;
            // A count of 0, as in "0d", refuses the whole type.
            if (count <= 0) return -1;
            continue;
        }
        // strchr would find the terminator of letters for a zero byte, so that byte is refused
        // first.
        const char* letter = c != '\0' ? std::strchr(letters, c) : nullptr;
        if (letter == nullptr) return -1;
        const int thisDepth = static_cast<int>(letter - letters);
        if (depth >= 0 && thisDepth != depth) return -1;  // more than one element type
        depth = thisDepth;
        channels += count > 0 ? count : 1;
        count = 0;
        // A run that reaches CV_CN_MAX (512) is refused rather than overflowing the channel bits
        // of CV_MAKETYPE.
        if (channels >= CV_CN_MAX) return -1;
    }
    return depth < 0 ? -1 : CV_MAKETYPE(depth, static_cast<int>(channels));
}

// A count entry (rows, cols) as OpenCV reads it: its rounded number.
bool countOf(const YamlMatrixEntry& entry, int& count)
{
    if (!entry.scalar || !entry.value.number()) return false;
    count = entry.value.rounded();
    return true;
}

template <typename T>
void fill(const std::vector<YamlScalar>& numbers, T* out)
{
    // The numbers are written in data order across the newly created continuous buffer, so the
    // channels of one element sit side by side.
    for (const YamlScalar& n : numbers) {
        *out++ = n.kind == YamlScalar::Kind::Int ? cv::saturate_cast<T>(n.integer) : cv::saturate_cast<T>(n.real);
    }
}

void fillHalf(const std::vector<YamlScalar>& numbers, cv::float16_t* out)
{
    for (const YamlScalar& n : numbers) {
        *out++ = cv::float16_t(n.kind == YamlScalar::Kind::Int ? static_cast<float>(n.integer)
                                                                : static_cast<float>(n.real));
    }
}

void fillElements(const std::vector<YamlScalar>& numbers, cv::Mat& matrix)
{
    switch (matrix.depth()) {
    case CV_8U: fill(numbers, matrix.ptr<uchar>()); break;
    case CV_8S: fill(numbers, matrix.ptr<schar>()); break;
    case CV_16U: fill(numbers, matrix.ptr<ushort>()); break;
    case CV_16S: fill(numbers, matrix.ptr<short>()); break;
    case CV_32S: fill(numbers, matrix.ptr<int>()); break;
    case CV_32F: fill(numbers, matrix.ptr<float>()); break;
    case CV_64F: fill(numbers, matrix.ptr<double>()); break;
    // Only CV_16F can reach this case, because elementType yields depths 0 to 7 only.
    default: fillHalf(numbers, matrix.ptr<cv::float16_t>()); break;
    }
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

bool fail(YamlPlace& place, std::string& reason, const YamlPlace& where, std::string why)
{
    place = where;
    reason = std::move(why);
    return false;
}

}  // namespace

void YamlMatrixList::add(const YamlScalar& item, const YamlPlace& where, const std::string& what)
{
    numbers.push_back(item);
    // Every item is kept, so the count compared with the shape includes non-numbers; only the
    // first bad item is remembered.
    if (allNumbers && !item.number()) {
        allNumbers = false;
        badPlace = where;
        badItem = what;
    }
}

void YamlMatrixList::clear()
{
    present = false;
    place = YamlPlace{};
    numbers.clear();
    allNumbers = true;
    badPlace = YamlPlace{};
    badItem.clear();
}

void YamlMatrixParts::clear()
{
    place = YamlPlace{};
    rows = cols = dt = YamlMatrixEntry{};
    sizes.clear();
    data.clear();
}

bool buildYamlMatrix(const YamlMatrixParts& parts, cv::Mat& matrix, YamlPlace& place, std::string& reason)
{
    // The shape: rows x cols, or the sizes when there are no rows (or rows below 0).
    int shape[kMaxDims] = {};
    int dims = 2;
    int rows = -1;
    if (parts.rows.present && !countOf(parts.rows, rows)) {
        return fail(place, reason, parts.rows.place, "has rows that are not a number");
    }
    // rows stays -1 when it is absent, so both an absent and a negative rows fall through to
    // sizes.
    if (rows >= 0) {
        if (!parts.cols.present) return fail(place, reason, parts.place, "has no cols");
        int cols = 0;
        if (!countOf(parts.cols, cols)) return fail(place, reason, parts.cols.place, "has cols that are not a number");
        if (cols < 0) return fail(place, reason, parts.cols.place, "has cols below 0");
        shape[0] = rows;
        shape[1] = cols;
    } else {
        const YamlMatrixList& sizes = parts.sizes;
        if (!sizes.present) {
            return fail(place, reason, parts.rows.present ? parts.rows.place : parts.place,
                        parts.rows.present ? "has rows below 0" : "has no rows");
        }
        if (!sizes.allNumbers) {
            return fail(place, reason, sizes.badPlace, "has sizes that are not numbers (" + sizes.badItem + ")");
        }
        if (sizes.numbers.empty() || sizes.numbers.size() > kMaxDims) {
            return fail(place, reason, sizes.place, "has 1 to 32 sizes");
        }
        dims = static_cast<int>(sizes.numbers.size());
        for (int d = 0; d < dims; ++d) {
            shape[d] = sizes.numbers[static_cast<size_t>(d)].rounded();
            if (shape[d] < 0) return fail(place, reason, sizes.place, "has a size below 0");
        }
    }

    if (!parts.dt.present) return fail(place, reason, parts.place, "has no dt");
    const int type = parts.dt.scalar && parts.dt.value.kind == YamlScalar::Kind::Text ? elementType(parts.dt.text) : -1;
    if (type < 0) {
        return fail(place, reason, parts.dt.place,
                    "has dt " + (parts.dt.scalar ? quoted(parts.dt.text) : "of no text") +
                        ", not an element type such as d or \"3d\"");
    }

    // Counted before anything is allocated: a damaged shape may declare billions of elements.
    const YamlMatrixList& data = parts.data;
    if (!data.present) return fail(place, reason, parts.place, "has no data");
    size_t needed = static_cast<size_t>(CV_MAT_CN(type));
    bool fits = true;
    // The product is channels times each size and stops at the first overflow; 3 channels of
    // 100000 x 100000 need 30000000000, which is compared with the data count before anything is
    // allocated.
    for (int d = 0; d < dims; ++d) {
        fits = fits && !__builtin_mul_overflow(needed, static_cast<size_t>(shape[d]), &needed);
    }
    if (!fits || needed != data.numbers.size()) {
        const size_t count = data.numbers.size();
        return fail(place, reason, data.place,
                    "has " + std::to_string(count) + (count == 1 ? " number" : " numbers") +
                        " in data where its shape holds " + (fits ? std::to_string(needed) : "more"));
    }
    // Only a list of the right length is blamed for its non-numbers.
    if (!data.allNumbers) return fail(place, reason, data.badPlace, "has " + data.badItem + " in data, not a number");

    matrix.create(dims, shape, type);
    // A shape with a zero size, together with empty data, makes an empty matrix with nothing to
    // fill.
    if (!data.numbers.empty()) fillElements(data.numbers, matrix);
    return true;
}
