// Font files: the first byte picks the kind. TGA and QVR fonts are one file;
// BMP and GSD fonts are a picture or grey map plus a ".bmf" metrics file (two
// parts of the input, each with a 16-bit length in front). Each font is then
// measured and drawn at two sizes.
#include <cstdint>
#include <memory>
#include <string>

#include "Fonts.h"
#include "FuzzSupport.h"
#include "Image.h"
#include "QVStream.h"
#include "RawPicture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QVStreamUnitStart();
    StreamOpener->CacheEnabled = false;  // every run writes new bytes under the same names
    RawPictureUnitStart();
    ImageUnitStart();
    ImageDepth = 32;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TFuzzInput in(data, size);
    const int kind = in.Byte() % 4;
    const std::string base = FuzzScratchDir() + "f";
    std::unique_ptr<TFont> font;
    if (kind == 0 || kind == 1) {
        const std::vector<uint8_t> file = in.Rest();
        const std::string name = kind == 0 ? "f.tga" : "f.qvr";
        FuzzWriteFile(name, file.data(), file.size());
        if (kind == 0)
            font = std::make_unique<TTGAFont>(base + ".tga");
        else
            font = std::make_unique<TQVRFont>(base + ".qvr");
    } else {
        const std::vector<uint8_t> picture = in.Part();
        const std::vector<uint8_t> metrics = in.Rest();
        FuzzWriteFile(kind == 2 ? "f.bmp" : "f.gsd", picture.data(), picture.size());
        FuzzWriteFile("f.bmf", metrics.data(), metrics.size());
        if (kind == 2)
            font = std::make_unique<TBMPFont>(base + ".bmp");
        else
            font = std::make_unique<TGSDFont>(base, 200, 100, 50);
    }
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    TImage target(64, 32);
    for (int n : {1, 2}) {
        font->SetSize(n);
        font->TextWidth(all);
        font->OutTextOn(&target, all, 0, 0, ALIGN_LEFT);
        font->OutTextOn(&target, "Ag y", 60, 10, ALIGN_RIGHT);
    }
    font->SetColor(10, 20, 30);
    font->SetColorKey(0, 0, 0);
    font->OutTextOn(&target, all, 32, 0, ALIGN_CENTER);
    return 0;
}
