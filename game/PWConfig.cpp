/*
 * Keeps the two volumes in an 8-byte file. The constructor reads them through the global stream
 * opener, and Save writes them back through a temporary file. The destructor calls Save, so both
 * ConfigUnitEnd and a repeated ConfigUnitStart, which deletes the old Config, write the file.
 */
#include "PWConfig.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include "Logger.h"
#include "QVStream.h"
#include "Stream.h"

const char* const ConfigFileName = "Pebblewick.cfg";
const char* const RegistryFileName = "Pebblewick.vmu";

TConfig* Config = nullptr;

namespace {
const char* const CreateSource = "PWConfigUnit, TConfig.Create";
const char* const SaveSource = "PWConfigUnit, TConfig.Save";

// memcpy reinterprets the raw IEEE bits as a float without breaking aliasing rules; BitsOf does
// the reverse.
float FloatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Lowest byte first: 1.0f, whose bits are 0x3F800000, becomes 00 00 80 3F.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

TConfig::TConfig(const std::string& fileName) : FileName(fileName) {
    try {
        if (!StreamOpener) throw std::runtime_error("no stream opener");
        std::unique_ptr<TStream> s = StreamOpener->OpenStream(fileName);
        // Anything short of both values counts as unreadable: full volume.
        const float music = FloatOf(s->ReadU32());
        const float sound = FloatOf(s->ReadU32());
        // NaN or infinity in either slot leaves both volumes at their 1.0 defaults rather than
        // keeping the one good value.
        if (!std::isfinite(music) || !std::isfinite(sound)) {
            Log->Warning("Volumes in " + fileName + " are not numbers; using full volume.", CreateSource);
            return;
        }
        MusicVolume = music;
        SoundVolume = sound;
    } catch (const std::exception&) {
        // A missing file is the normal first start; the opener has logged it.
        MusicVolume = 1.0f;
        SoundVolume = 1.0f;
    }
}

TConfig::~TConfig() { Save(); }

bool TConfig::Save() const {
    uint8_t bytes[8];
    PutU32(bytes, BitsOf(MusicVolume));
    PutU32(bytes + 4, BitsOf(SoundVolume));
    if (WriteFileAtomically(DiskFileName(FileName), bytes, sizeof bytes)) return true;
    Log->Error("Cannot write " + FileName, SaveSource);
    return false;
}

void ConfigUnitStart() {
    delete Config;
    Config = new TConfig();
}

void ConfigUnitEnd() {
    delete Config;
    Config = nullptr;
}
