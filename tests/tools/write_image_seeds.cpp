// Writes the seed corpora of the two fuzz targets that take firmware images, from the test
// suite's synthetic images:
//  - image_factory_fuzzer: per chip an image of a firmware file's length, with an edit text in
//    front and, at the end, the numbers the target takes from there;
//  - field_codec_fuzzer: per chip the full image, and the descriptor block read from it, each
//    followed by a script of edits.
//   write_image_seeds <corpus folder>   (the folder that holds one folder per target)
#include <cstdio>
#include <string>
#include <vector>

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class_usb_des.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class_usb_des.h"
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_class_usb_des.h"
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_class_usb_des.h"
#include "firmware_images.h"

using namespace firmware_images;

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool done = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && done;
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

std::vector<uint8_t> Text(const std::string& text)
{
    // The fuzzers' texts end at a backslash followed by another byte.
    const std::string ended = text + "\\X";
    return std::vector<uint8_t>(ended.begin(), ended.end());
}

struct Chip {
    const char* name;
    uint8_t choice;                 // field_codec_fuzzer's chip number
    FirmwareBytes image;            // full length
    uint32_t fileLength;            // image_factory_fuzzer's file
    std::string edit;
    int32_t (*read)(uint8_t*, Usb_Dev_Setting&);
};

// Edits of every kind, with the texts in front and the numbers at the end.
std::vector<uint8_t> Script(const std::string& edit)
{
    std::vector<uint8_t> script = Text(edit);
    Append(script, Text("0c45"));
    Append(script, Text("ABCDEFGHIJKLMNOPQRSTU"));
    Append(script, {0x00, 0x00, 0x00, 0x01, 0x03, 0x02, 0x01, 0x04, 0x00, 0x03, 0x01, 0x02, 0x00, 0x00, 0x06});
    return script;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_image_seeds <corpus folder>\n");
        return 2;
    }
    const std::string corpus = argv[1];
    std::vector<Chip> chips = {
        {"2610", 0, Make_2610().bytes, 40000, "SN0099", Firmware_Massage_2610_class_usb_des::SettingAchieve},
        {"2092", 1, Make_2092().bytes, 0x8000, "A-999", Firmware_Massage_2092_class_usb_des::SettingAchieve},
        {"2088", 2, Make_2088().bytes, 0x7000, "12 34", Firmware_Massage_2088_class_usb_des::SettingAchieve},
        {"2650", 3, Make_2650().bytes, 0x31A40, "XY9", Firmware_Massage_2650_class_usb_des::SettingAchieve},
    };
    bool written = true;
    for (Chip& chip : chips) {
        std::vector<uint8_t> factory = Text(chip.edit);
        FirmwareBytes file = chip.image;
        file.resize(chip.fileLength);
        Append(factory, file);
        Append(factory, {0, 1, 0, 0, 0, 0x0C, 0x45});
        written &= Write(corpus + "/image_factory_fuzzer/image" + chip.name, factory);

        const std::vector<uint8_t> script = Script(chip.edit);
        std::vector<uint8_t> image = chip.image;
        Append(image, script);
        Append(image, {static_cast<uint8_t>(script.size()), static_cast<uint8_t>(script.size() >> 8),
                       static_cast<uint8_t>(chip.choice | 4)});
        written &= Write(corpus + "/field_codec_fuzzer/image" + chip.name, image);

        Usb_Dev_Setting set{};
        chip.read(chip.image.data(), set);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&set);
        std::vector<uint8_t> record(bytes, bytes + sizeof set);
        Append(record, script);
        record.push_back(chip.choice);
        written &= Write(corpus + "/field_codec_fuzzer/record" + chip.name, record);
    }
    if (!written)
        std::fprintf(stderr, "write_image_seeds: cannot write into %s\n", corpus.c_str());
    return written ? 0 : 1;
}
