#ifndef KIT_TESTS_LARGEST_YAML_TEXT_H
#define KIT_TESTS_LARGEST_YAML_TEXT_H

#include <string>

// An honest YAML text as OpenCV writes it, as large as the kit's readers take: 3x3 matrices
// under the keys "Matrix0", "Matrix1", ... up to just under maxYamlFileBytes. The readers'
// worst honest parse.
std::string largestYamlText();

#endif
