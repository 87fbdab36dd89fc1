#ifndef CAMERA_SDK_YAML_SCALAR_H
#define CAMERA_SDK_YAML_SCALAR_H

#include <cstddef>

// What a YAML scalar stands for in a file of OpenCV's cv::FileStorage: an int, a real, or a
// text. libyaml gives the scalar's text and style; OpenCV's reader decides the type from the
// text alone, and the camera's files are OpenCV's, so the kit decides as OpenCV does:
//
//   - a quoted scalar is a text, whatever it holds;
//   - a plain scalar is a number when it starts with a digit, with a sign and a digit or '.',
//     or with '.' and a letter or digit; otherwise a text;
//   - a number with '.' or 'e' after its leading digits is a real: decimal, or .Inf, -.Inf,
//     .Nan (any case; .Nan has every bit set); otherwise an int as C's strtol reads it with
//     base 0 (hex 0x1F, octal 017), cut to int as OpenCV stores it (3000000000 gives
//     -1294967296);
//   - a number with anything after it ("1E5", "12 apples", "1e") is no value at all: OpenCV's
//     reader refuses the whole file on it;
//   - the local tags !str, !int and !float force their type; other tags change nothing.
//
// Numbers are read alike in every locale.

struct YamlScalar {
    enum class Kind {
        Int,
        Real,
        Text,
        Malformed,  // looks like a number but is none
    };
    Kind kind = Kind::Text;
    int integer = 0;
    double real = 0;

    bool number() const { return kind == Kind::Int || kind == Kind::Real; }
    // The number as OpenCV takes it for a count (rows, cols, sizes): an int as it is, a real
    // rounded by cvRound.
    int rounded() const;
};

// `text` holds `length` bytes followed by a zero byte, as libyaml hands them over; `tag` is
// the scalar's tag as libyaml gives it (a local tag such as "!str" as written), or null.
YamlScalar typeYamlScalar(const char* text, size_t length, bool plain, const char* tag);

#endif
