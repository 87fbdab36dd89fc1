#include <cstdio>
#include <string>
// Writes the seed corpus of the image factory fuzz target: one described image per chip with
// an edit text in front and the numbers the target takes from its end.
//   write_image_seeds <folder>
#include "described_images.h"
void put(const char* dir, const char* name, const FirmwareBytes& image, const char* text) {
    std::string path = std::string(dir) + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fputs(text, f); fputs("\\X", f);
    fwrite(image.data(), 1, image.size(), f);
    const unsigned char tail[7] = {0, 1, 0, 0, 0, 0x0C, 0x45};
    fwrite(tail, 1, 7, f);
    fclose(f);
}
int main(int, char** argv) {
    put(argv[1], "image2610", describedImage2610(40000), "SN0099");
    put(argv[1], "image2092", describedImage2092(0x8000), "A-999");
    put(argv[1], "image2088", describedImage2088(0x7000), "12 34");
    put(argv[1], "image2650", describedImage2650(0x31010), "XY9");
}
