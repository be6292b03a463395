// Picture readers: the first byte picks the format (BMP, CEL, MI, TGA, KEP,
// K16, GSD), the second the transformation commands applied afterwards; a
// picture that was read becomes an image (animation header included) and a
// mask.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Image.h"
#include "QVStream.h"
#include "RawPicture.h"
#include "Stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RawPictureUnitStart();
    ImageUnitStart();
    ImageDepth = 32;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int format = data[0] % 7;
    static const char* const commands[] = {"", "H", "V", "I", "R", "r", "D", "HVIRr", "RD"};
    const std::string transform = commands[data[1] % 9];
    TMemoryStream stream(data + 2, size - 2);
    TRawPicture picture;
    switch (format) {
        case 0: picture.ReadBMPStream(stream); break;
        case 1: picture.ReadCELStream(stream); break;
        case 2: picture.ReadMIStream(stream); break;
        case 3: picture.ReadTGAStream(stream); break;
        case 4: picture.ReadKEPStream(stream); break;
        case 5: picture.ReadK16Stream(stream); break;
        default: picture.ReadGSDStream(stream); break;
    }
    if (picture.Width < 0 || picture.Height < 0 ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 3)
        std::abort();
    picture.AnimationFrames();
    // Transforming and making surfaces of the largest pictures only costs time.
    if (picture.Width == 0 || int64_t{picture.Width} * picture.Height > 256 * 256) return 0;
    picture.MultiTransform(transform);
    TImage image(picture);
    if (image.Surface) TMask mask(&image, 1);
    return 0;
}
