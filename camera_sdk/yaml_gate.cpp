#include "yaml_gate.h"

#include <yaml.h>

#include <algorithm>
#include <cstring>

namespace {

// The tag OpenCV writes as "!!opencv-matrix", as libyaml resolves it.
constexpr const char* kMatrixTag = "tag:yaml.org,2002:opencv-matrix";

// ASCII only, as OpenCV's writer and reader take them, whatever the program's locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Digits from `at`; moves past them and says whether there was one.
bool skipDigits(const char*& at)
{
    const char* start = at;
    while (isDigit(*at)) ++at;
    return at != start;
}

// A name as OpenCV's writer accepts one: a letter or '_', then letters, digits, '_' and '-'.
bool plainName(const char* text)
{
    if (!isLetter(*text) && *text != '_') return false;
    for (++text; *text != '\0'; ++text) {
        if (!isLetter(*text) && !isDigit(*text) && *text != '_' && *text != '-') return false;
    }
    return true;
}

// A type as OpenCV writes one: "d", "3d", "u" (the quotes not counted).
bool typeName(const char* text)
{
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (!isLetter(*text) && !isDigit(*text)) return false;
    }
    return true;
}

bool wholeNumber(const char* text)
{
    const char* at = text;
    return skipDigits(at) && *at == '\0';
}

// A number as OpenCV writes an element: "7", "-1.5", "7.", ".5", "1.2000000000000000e+00",
// and ".Inf", "-.Inf", ".Nan" for values that are not finite.
bool number(const char* text)
{
    const char* at = text;
    if (*at == '+' || *at == '-') ++at;
    if (at[0] == '.' && isLetter(at[1])) {
        for (const char* special : {".Inf", ".inf", ".INF", ".Nan", ".NaN", ".nan", ".NAN"}) {
            if (std::strcmp(at, special) == 0) return true;
        }
        return false;
    }
    const bool whole = skipDigits(at);
    bool fraction = false;
    if (*at == '.') {
        ++at;
        fraction = skipDigits(at);
    }
    if (!whole && !fraction) return false;
    if (*at == 'e' || *at == 'E') {
        ++at;
        if (*at == '+' || *at == '-') ++at;
        if (!skipDigits(at)) return false;
    }
    return *at == '\0';
}

// OpenCV writes "%YAML:1.0" where YAML has "%YAML 1.0", and libyaml reads versions 1.1 and
// 1.2 only. libyaml is handed the directive as "%YAML 1.1" padded with blanks to its own
// length, so that every line and column libyaml reports is the file's; what follows it on the
// line (blanks, a comment) is libyaml's to judge. The directive's length, or 0 when the text
// does not begin with the header OpenCV takes.
size_t directiveLength(const std::string& text)
{
    const char* at = text.c_str();
    if (std::strncmp(at, "%YAML", 5) != 0 || (at[5] != ':' && at[5] != ' ')) return 0;
    at += 6;
    if (*at++ != '1' || *at++ != '.' || !skipDigits(at)) return 0;
    return static_cast<size_t>(at - text.c_str());
}

// The text as libyaml reads it: the directive in libyaml's spelling, then the rest as it
// stands. Served piece by piece into libyaml's own buffer, so a read makes no copy of the text.
class LibyamlInput {
public:
    LibyamlInput(const std::string& text, size_t directive) : text(text), directive(directive) {}

    static int read(void* input, unsigned char* buffer, size_t size, size_t* sizeRead)
    {
        LibyamlInput& in = *static_cast<LibyamlInput*>(input);
        static const char spelling[] = "%YAML 1.1";
        size_t count = 0;
        for (; count < size && in.at < in.directive; ++count, ++in.at) {
            buffer[count] = in.at < sizeof spelling - 1 ? spelling[in.at] : ' ';
        }
        const size_t rest = std::min(size - count, in.text.size() - in.at);
        std::memcpy(buffer + count, in.text.data() + in.at, rest);
        in.at += rest;
        *sizeRead = count + rest;
        return 1;
    }

private:
    const std::string& text;
    const size_t directive;
    size_t at = 0;
};

std::string place(size_t line, size_t column)
{
    return "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1);
}

// libyaml's events over one text, one at a time.
class Events {
public:
    Events(const std::string& text, size_t directive) : text(text), input(text, directive)
    {
        yaml_parser_initialize(&parser);
        yaml_parser_set_input(&parser, &LibyamlInput::read, &input);
    }
    ~Events()
    {
        if (held) yaml_event_delete(&current);
        yaml_parser_delete(&parser);
    }
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    // Moves to the next event; false, with the reason, where the text stops being YAML.
    bool next()
    {
        if (held) yaml_event_delete(&current);
        held = yaml_parser_parse(&parser, &current) != 0;
        if (!held) why = "is not well-formed YAML: " + libyamlProblem();
        return held;
    }

    const yaml_event_t& event() const { return current; }

    // The text from where the current event starts.
    const char* source() const { return text.c_str() + current.start_mark.index; }

    // Refuses the text at the current event for the part of the form it lacks.
    bool refuse(const char* expected)
    {
        why = std::string("is not laid out as the camera's files are: ") + expected + " (" +
              place(current.start_mark.line, current.start_mark.column) + ")";
        return false;
    }

    std::string why;

private:
    std::string libyamlProblem() const
    {
        const std::string problem = parser.problem ? parser.problem : "out of memory";
        if (parser.error != YAML_READER_ERROR) {
            return problem + " at " + place(parser.problem_mark.line, parser.problem_mark.column);
        }
        // The reader stops on bytes that are not UTF-8 and reports their offset only.
        const size_t offset = std::min(parser.problem_offset, text.size());
        size_t line = 0, lineStart = 0;
        for (size_t at = 0; at < offset; ++at) {
            if (text[at] == '\n') {
                ++line;
                lineStart = at + 1;
            }
        }
        return problem + " at " + place(line, offset - lineStart);
    }

    const std::string& text;
    LibyamlInput input;
    yaml_parser_t parser;
    yaml_event_t current;
    bool held = false;
};

bool bare(const yaml_event_t& event)
{
    switch (event.type) {
    case YAML_SCALAR_EVENT: return event.data.scalar.anchor == nullptr && event.data.scalar.tag == nullptr;
    case YAML_SEQUENCE_START_EVENT:
        return event.data.sequence_start.anchor == nullptr && event.data.sequence_start.tag == nullptr;
    case YAML_MAPPING_START_EVENT:
        return event.data.mapping_start.anchor == nullptr && event.data.mapping_start.tag == nullptr;
    default: return false;
    }
}

// A plain scalar without tag or anchor, on one line.
bool plainScalar(const yaml_event_t& event)
{
    return event.type == YAML_SCALAR_EVENT && bare(event) && event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE &&
           event.start_mark.line == event.end_mark.line;
}

const char* scalarText(const yaml_event_t& event) { return reinterpret_cast<const char*>(event.data.scalar.value); }

bool matrixData(Events& in)
{
    const char* expected = "data must be a flow sequence of numbers";
    const yaml_event_t& event = in.event();
    if (!in.next()) return false;
    if (event.type != YAML_SEQUENCE_START_EVENT || !bare(event) ||
        event.data.sequence_start.style != YAML_FLOW_SEQUENCE_STYLE) {
        return in.refuse(expected);
    }
    for (;;) {
        if (!in.next()) return false;
        if (event.type == YAML_SEQUENCE_END_EVENT) return true;
        if (!plainScalar(event) || !number(scalarText(event))) return in.refuse(expected);
    }
}

// The four entries of an opencv-matrix mapping, each once, in any order.
bool matrixEntries(Events& in)
{
    const char* const names[] = {"rows", "cols", "dt", "data"};
    bool seen[4] = {};
    const yaml_event_t& event = in.event();
    for (;;) {
        if (!in.next()) return false;
        if (event.type == YAML_MAPPING_END_EVENT) break;
        int entry = 0;
        while (entry < 4 && !(plainScalar(event) && std::strcmp(scalarText(event), names[entry]) == 0)) ++entry;
        if (entry == 4 || seen[entry]) return in.refuse("an opencv-matrix holds rows, cols, dt and data, each once");
        seen[entry] = true;
        if (entry == 3) {
            if (!matrixData(in)) return false;
            continue;
        }
        if (!in.next()) return false;
        if (entry < 2 && !(plainScalar(event) && wholeNumber(scalarText(event)))) {
            return in.refuse("rows and cols must be whole numbers");
        }
        // OpenCV quotes a type that starts with a digit: dt: "3d".
        const bool typeText = plainScalar(event) || (event.type == YAML_SCALAR_EVENT && bare(event) &&
                                                     event.data.scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE);
        if (entry == 2 && !(typeText && typeName(scalarText(event)))) {
            return in.refuse("dt must be a type name such as d");
        }
    }
    for (int entry = 0; entry < 4; ++entry) {
        if (!seen[entry]) return in.refuse("an opencv-matrix needs rows, cols, dt and data");
    }
    return true;
}

// The value of one name: a scalar on one line, or an opencv-matrix.
bool value(Events& in)
{
    const yaml_event_t& event = in.event();
    if (!in.next()) return false;
    if (event.type == YAML_SCALAR_EVENT && bare(event) && event.data.scalar.length > 0 &&
        event.start_mark.line == event.end_mark.line &&
        (event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE ||
         event.data.scalar.style == YAML_SINGLE_QUOTED_SCALAR_STYLE ||
         event.data.scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE)) {
        return true;
    }
    // The tag as written: libyaml resolves other spellings to the same tag, OpenCV does not.
    const auto& mapping = event.data.mapping_start;
    if (event.type == YAML_MAPPING_START_EVENT && mapping.anchor == nullptr && mapping.tag != nullptr &&
        std::strcmp(reinterpret_cast<const char*>(mapping.tag), kMatrixTag) == 0 &&
        mapping.style == YAML_BLOCK_MAPPING_STYLE && std::strncmp(in.source(), "!!opencv-matrix", 15) == 0) {
        return matrixEntries(in);
    }
    return in.refuse("a value must be a scalar on one line or an opencv-matrix");
}

// One document: a block mapping of names to values, or nothing at all.
bool document(Events& in)
{
    const yaml_event_t& event = in.event();
    if (!in.next() || !in.next()) return false;  // the stream's start, the document's
    if (event.type != YAML_DOCUMENT_START_EVENT) return in.refuse("the text must hold one document");
    if (event.data.document_start.tag_directives.start != event.data.document_start.tag_directives.end) {
        return in.refuse("a %TAG directive");
    }
    if (!in.next()) return false;
    const bool empty = event.type == YAML_SCALAR_EVENT && bare(event) && event.data.scalar.length == 0 &&
                       event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
    if (!empty) {
        if (event.type != YAML_MAPPING_START_EVENT || !bare(event) ||
            event.data.mapping_start.style != YAML_BLOCK_MAPPING_STYLE) {
            return in.refuse("the document must be a mapping of names to values");
        }
        for (;;) {
            if (!in.next()) return false;
            if (event.type == YAML_MAPPING_END_EVENT) break;
            if (!plainScalar(event) || !plainName(scalarText(event))) {
                return in.refuse("a key must be a plain name of letters, digits, '_' and '-'");
            }
            if (!value(in)) return false;
        }
    }
    if (!in.next()) return false;
    if (event.type != YAML_DOCUMENT_END_EVENT || !event.data.document_end.implicit) return in.refuse("the document must not be closed by \"...\"");
    if (!in.next()) return false;
    if (event.type != YAML_STREAM_END_EVENT) return in.refuse("the text must hold one document only");
    return true;
}

}  // namespace

bool passesYamlGate(const std::string& text, std::string& why)
{
    const size_t directive = directiveLength(text);
    if (directive == 0) {
        why = "does not begin with the line %YAML:1.0";
        return false;
    }
    Events in(text, directive);
    if (document(in)) return true;
    why = in.why;
    return false;
}
