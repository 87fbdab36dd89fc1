#include "yaml_reader.h"

#include <yaml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "file_bytes.h"
#include "yaml_matrix.h"

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

constexpr size_t kMaxDepth = 100;  // collections inside collections

size_t markLength(const std::string& text) { return text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0; }

// The place of a byte offset, counted as libyaml counts its marks.
YamlPlace placeAt(const std::string& text, size_t offset)
{
    YamlPlace place{1, 1};
    const auto byte = [&text](size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    for (size_t at = markLength(text); at < offset && at < text.size();) {
        size_t lineEnd = 0;
        if (byte(at) == '\r') {
            lineEnd = byte(at + 1) == '\n' ? 2 : 1;
        } else if (byte(at) == '\n') {
            lineEnd = 1;
        } else if (byte(at) == 0xC2 && byte(at + 1) == 0x85) {
            lineEnd = 2;  // NEL
        } else if (byte(at) == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) {
            lineEnd = 3;  // LS, PS
        }
        if (lineEnd != 0) {
            ++place.line;
            place.column = 1;
            at += lineEnd;
            continue;
        }
        ++place.column;
        for (++at; (byte(at) & 0xC0) == 0x80; ++at) {
        }
    }
    return place;
}

YamlPlace placeOf(const yaml_mark_t& mark) { return {mark.line + 1, mark.column + 1}; }

// OpenCV writes its header as "%YAML:1.0", which is no YAML directive (libyaml also reads no
// version before 1.1), and takes any 1.x. The header is checked here and handed to libyaml
// as blanks of its own length, so every place libyaml reports is the file's. False when the
// text does not begin with such a header.
bool blankHeader(std::string& text)
{
    const size_t start = markLength(text);
    size_t at = start;
    if (text.compare(at, 5, "%YAML") != 0) return false;
    at += 5;
    if (at >= text.size() || (text[at] != ':' && text[at] != ' ')) return false;
    if (text.compare(++at, 2, "1.") != 0) return false;
    at += 2;
    const size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits) return false;
    if (at < text.size() && std::strchr(" \t\r\n", text[at]) == nullptr) return false;
    text.replace(start, at - start, at - start, ' ');
    return true;
}

// A text for a refusal line: short, in quotes.
std::string quotedItem(const yaml_event_t& event)
{
    const char* value = reinterpret_cast<const char*>(event.data.scalar.value);
    size_t length = std::min<size_t>(event.data.scalar.length, 32);
    const bool cut = length < event.data.scalar.length;
    while (cut && length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;  // whole letters
    return "\"" + std::string(value, length) + (cut ? "...\"" : "\"");
}

const char* collectionName(yaml_event_type_t type)
{
    return type == YAML_SEQUENCE_START_EVENT ? "a sequence" : type == YAML_MAPPING_START_EVENT ? "a mapping" : "an alias";
}

YamlScalar typeOf(const yaml_event_t& event)
{
    const auto& scalar = event.data.scalar;
    return typeYamlScalar(reinterpret_cast<const char*>(scalar.value), scalar.length,
                          scalar.style == YAML_PLAIN_SCALAR_STYLE, reinterpret_cast<const char*>(scalar.tag));
}

// The matrix entries OpenCV looks up, by name.
enum class MatrixField { Rows, Cols, Dt, Data, Sizes, Other };

MatrixField fieldOf(const yaml_event_t& key)
{
    if (key.type != YAML_SCALAR_EVENT) return MatrixField::Other;
    const char* name = reinterpret_cast<const char*>(key.data.scalar.value);
    const size_t length = key.data.scalar.length;
    static const struct {
        const char* name;
        MatrixField field;
    } fields[] = {{"rows", MatrixField::Rows},
                  {"cols", MatrixField::Cols},
                  {"dt", MatrixField::Dt},
                  {"data", MatrixField::Data},
                  {"sizes", MatrixField::Sizes}};
    for (const auto& f : fields) {
        if (std::strlen(f.name) == length && std::memcmp(f.name, name, length) == 0) return f.field;
    }
    return MatrixField::Other;
}

// One pass of libyaml's events over a text, picking out the values of the keys asked for.
class KeyReader {
public:
    KeyReader(const std::string& text, const std::vector<std::string>& keys, std::vector<YamlValue>& values,
              YamlRefusal& refusal)
        : text(text), keys(keys), values(values), refusal(refusal)
    {
        // Sorted, for a binary search per key of the text.
        index.reserve(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) index.emplace_back(keys[k], k);
        std::sort(index.begin(), index.end());
        ready = yaml_parser_initialize(&parser) != 0;
        if (ready) {
            yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        }
    }
    ~KeyReader()
    {
        if (held) yaml_event_delete(&event);
        if (ready) yaml_parser_delete(&parser);
    }
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    bool stream()
    {
        if (!ready) return refuseWithout("cannot be read: out of memory");
        if (!next()) return false;  // the stream's start
        for (;;) {
            if (!next()) return false;
            if (event.type == YAML_STREAM_END_EVENT) return true;
            if (!document()) return false;
        }
    }

private:
    // Moves to the next event; false, with the refusal, where the text stops being YAML.
    bool next()
    {
        if (held) yaml_event_delete(&event);
        held = yaml_parser_parse(&parser, &event) != 0;
        if (held) return nested();
        if (parser.error == YAML_MEMORY_ERROR) return refuseWithout("cannot be read: out of memory");
        // The reader stops on bytes that are no UTF-8 (or no YAML character) and reports
        // their offset in the text; the scanner and parser report a mark.
        const YamlPlace place = parser.error == YAML_READER_ERROR ? placeAt(text, parser.problem_offset)
                                                                  : placeOf(parser.problem_mark);
        return refuse("", place, std::string("is not YAML: ") + (parser.problem ? parser.problem : "no reason given"));
    }

    // libyaml's scanner looks at every open flow collection for each token it reads, so text
    // nested thousands deep ("[[[[...") costs time by the square of its depth. The camera's
    // files nest three deep; a text nested deeper than kMaxDepth is refused as soon as its
    // events say so, which libyaml reaches after at most 1024 more characters.
    bool nested()
    {
        if (event.type == YAML_SEQUENCE_START_EVENT || event.type == YAML_MAPPING_START_EVENT) {
            if (++depth > kMaxDepth) {
                return refuse("", place(), "nests collections more than " + std::to_string(kMaxDepth) + " deep");
            }
        } else if (event.type == YAML_SEQUENCE_END_EVENT || event.type == YAML_MAPPING_END_EVENT) {
            --depth;
        }
        return true;
    }

    bool refuse(const std::string& key, const YamlPlace& place, std::string reason)
    {
        refusal.key = key;
        refusal.place = place;
        refusal.reason = std::move(reason);
        return false;
    }
    bool refuseWithout(const char* reason) { return refuse("", YamlPlace{}, reason); }

    YamlPlace place() const { return placeOf(event.start_mark); }

    // Passes over the node the current event begins.
    bool skip()
    {
        if (event.type != YAML_SEQUENCE_START_EVENT && event.type != YAML_MAPPING_START_EVENT) return true;
        for (size_t open = 1; open > 0;) {
            if (!next()) return false;
            if (event.type == YAML_SEQUENCE_START_EVENT || event.type == YAML_MAPPING_START_EVENT) ++open;
            if (event.type == YAML_SEQUENCE_END_EVENT || event.type == YAML_MAPPING_END_EVENT) --open;
        }
        return true;
    }

    bool document()
    {
        if (!next()) return false;
        const bool empty = event.type == YAML_SCALAR_EVENT && event.data.scalar.length == 0;
        if (event.type == YAML_MAPPING_START_EVENT) {
            if (!rootMapping()) return false;
        } else if (!empty) {
            return refuse("", place(), "holds a document that is not a mapping of keys to values");
        }
        return next();  // the document's end
    }

    // The index of the key the current event names, when it was asked for and not met yet;
    // keys.size() otherwise.
    size_t wantedKey() const
    {
        const auto& scalar = event.data.scalar;
        const std::string_view name(reinterpret_cast<const char*>(scalar.value), scalar.length);
        const auto found = std::lower_bound(index.begin(), index.end(), std::make_pair(name, size_t{0}));
        if (found == index.end() || found->first != name) return keys.size();
        return values[found->second].present ? keys.size() : found->second;
    }

    bool rootMapping()
    {
        for (;;) {
            if (!next()) return false;
            if (event.type == YAML_MAPPING_END_EVENT) return true;
            size_t k = keys.size();
            if (event.type == YAML_SCALAR_EVENT) {
                k = wantedKey();
            } else if (!skip()) {
                return false;
            }
            if (!next()) return false;
            if (k < keys.size() ? !value(k) : !skip()) return false;
        }
    }

    // The value of keys[k], from the current event.
    bool value(size_t k)
    {
        const std::string& key = keys[k];
        if (event.type == YAML_SCALAR_EVENT) {
            const bool empty = event.data.scalar.length == 0 && event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
            return refuse(key, place(), empty ? "has no value" : "is a single value, not an opencv-matrix");
        }
        if (event.type != YAML_MAPPING_START_EVENT) {
            return refuse(key, place(), std::string("is ") + collectionName(event.type) + ", not an opencv-matrix");
        }
        parts.clear();
        parts.place = place();
        if (!matrixEntries()) return false;
        YamlValue& found = values[k];
        YamlPlace where;
        std::string reason;
        if (!buildYamlMatrix(parts, found.matrix, where, reason)) return refuse(key, where, reason);
        found.present = true;
        found.place = parts.place;
        return true;
    }

    bool matrixEntries()
    {
        for (;;) {
            if (!next()) return false;
            if (event.type == YAML_MAPPING_END_EVENT) return true;
            const MatrixField field = fieldOf(event);
            if (!skip() || !next()) return false;
            bool read = true;
            switch (field) {
            case MatrixField::Rows: read = single(parts.rows); break;
            case MatrixField::Cols: read = single(parts.cols); break;
            case MatrixField::Dt: read = single(parts.dt); break;
            case MatrixField::Data: read = list(parts.data); break;
            case MatrixField::Sizes: read = list(parts.sizes); break;
            case MatrixField::Other: read = skip(); break;
            }
            if (!read) return false;
        }
    }

    // An entry of one value; a later entry of the same name is passed over, as OpenCV does.
    bool single(YamlMatrixEntry& entry)
    {
        if (entry.present) return skip();
        entry.present = true;
        entry.place = place();
        if (event.type != YAML_SCALAR_EVENT) return skip();
        entry.scalar = true;
        entry.value = typeOf(event);
        entry.text.assign(reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length);
        return true;
    }

    // A list of numbers: a sequence, or one scalar as a list of one.
    bool list(YamlMatrixList& numbers)
    {
        if (numbers.present) return skip();
        numbers.present = true;
        numbers.place = place();
        if (event.type != YAML_SEQUENCE_START_EVENT) return item(numbers);
        for (;;) {
            if (!next()) return false;
            if (event.type == YAML_SEQUENCE_END_EVENT) return true;
            if (!item(numbers)) return false;
        }
    }

    bool item(YamlMatrixList& numbers)
    {
        if (event.type == YAML_SCALAR_EVENT) {
            const YamlScalar number = typeOf(event);
            numbers.add(number, place(), number.number() ? std::string() : quotedItem(event));
            return true;
        }
        numbers.add(YamlScalar{}, place(), collectionName(event.type));
        return skip();
    }

    const std::string& text;
    const std::vector<std::string>& keys;
    std::vector<std::pair<std::string_view, size_t>> index;
    YamlMatrixParts parts;  // of the matrix being read, kept to keep its lists' memory
    std::vector<YamlValue>& values;
    YamlRefusal& refusal;
    yaml_parser_t parser;
    yaml_event_t event;
    bool ready = false;
    bool held = false;
    size_t depth = 0;
};

}  // namespace

YamlRead readYamlText(std::string text, const std::vector<std::string>& keys, std::vector<YamlValue>& values,
                      YamlRefusal& refusal)
{
    values.assign(keys.size(), YamlValue{});
    const size_t end = text.find('\0');
    if (end != std::string::npos) {
        if (text.find_first_not_of('\0', end) != std::string::npos) {
            refusal = {"", placeAt(text, end), "holds a zero byte inside its text"};
            return YamlRead::Refused;
        }
        text.resize(end);
    }
    // An empty file (or a flash block that holds only zero bytes) holds no key.
    if (text.find_first_not_of(" \t\r\n", markLength(text)) == std::string::npos) return YamlRead::Read;
    if (!blankHeader(text)) {
        refusal = {"", YamlPlace{1, 1}, "does not begin with a header line of YAML 1.x such as %YAML:1.0"};
        return YamlRead::Refused;
    }
    KeyReader reader(text, keys, values, refusal);
    if (reader.stream()) return YamlRead::Read;
    values.assign(keys.size(), YamlValue{});
    return YamlRead::Refused;
}

YamlRead readYamlFile(const std::string& path, const std::vector<std::string>& keys, std::vector<YamlValue>& values,
                      YamlRefusal& refusal)
{
    values.assign(keys.size(), YamlValue{});
    std::vector<uint8_t> bytes;
    size_t size = 0;
    std::string why;
    const FileRead read = readRegularFile(path, maxYamlFileBytes, bytes, size, &why);
    refusal = YamlRefusal{};
    switch (read) {
    case FileRead::Done:
        return readYamlText(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), keys, values,
                            refusal);
    case FileRead::Missing:
        refusal.reason = "cannot be opened: " + why;
        return YamlRead::Missing;
    case FileRead::NotRegular: refusal.reason = "is not a regular file"; break;
    case FileRead::TooLarge: refusal.reason = "is larger than " + std::to_string(maxYamlFileBytes) + " bytes"; break;
    case FileRead::ReadFailed: refusal.reason = "cannot be read"; break;
    }
    return YamlRead::Refused;
}
