// Pebblewick: the game's entry point. The units start here in an explicit
// order, each writing its "uses" entry, and end in reverse.
#include "Logger.h"
#include "Parameters.h"
#include "Units.h"

int main(int argc, char** argv) {
    ParametersUnitStart(argc, argv);
    LoggerUnitStart(TLoggerVersion::V113a);

    TUnitSequence units;
    units.Add("QVToolbox", "3.39");
    units.Add("QuickSortUnit", "1.01");
    units.Add("Lists", "3.10");
    units.Add("VEV4LowLevelUnit", "1.10a");
    units.Add("MyZStreamUnit", "1.02");
    units.Add("RLEUnit", "1.25a");
    units.Add("HuffmanUnit", "1.03a");
    units.Add("CodingUnit", "1.07a");
    units.Add("CompressorUnit", "1.21a");
    units.Add("VEV4MidLevelUnit", "1.10a");
    units.Add("VEV4HighLevelUnit", "1.05");
    units.Add("QVStream", "2.06");
    units.Add("RawPictureReaderFASTUnit", "1.01a");
    units.Add("FastPaletteUnit", "1.03");
    units.Add("RawPictureUnit", "1.26b");
    units.Add("ImageUnit", "1.09");
    units.Add("QV_SDL", "1.2.0b");
    units.Add("QVINIFile", "2.13");
    units.Add("QVFonts", "2.38");
    units.Add("FontCollectionUnit", "1.05");
    units.Add("Code1732Unit", "1.04", Code1732UnitStart, Code1732UnitEnd);
    units.Add("QVAudio", "1.0.0");
    units.Add("WaveUnit", "1.01a");
    units.Add("WaveCollectionUnit", "1.54a");
    units.Add("MusicUnit", "1.02");
    units.Add("MusicCollectionUnit", "1.56a");
    units.Add("MaskUnit", "1.00");
    units.Add("ImageCollectionUnit", "2.09b");
    units.Add("PlaylistUnit", "1.00a");
    units.Add("StackUnit", "1.02");
    units.Add("QVMouse", "1.01");
    units.Add("SetupCommandUnit", "1.07");
    units.Add("VisualComponentUnit", "1.06");
    units.Add("vcc_EditBox", "3.05a");
    units.Add("vcc_ListBox", "3.03a");
    units.Add("SpriteUnit", "3.15a");
    units.Add("TileMapUnit", "1.04");
    units.Add("XMapUnit", "1.89");
    units.Add("vcc_Menu", "2.11c");
    units.Add("PlayerRegistryUnit", "3.03");
    units.StartAll();

    units.EndAll();
    LoggerUnitEnd();
    ParametersUnitEnd();
    return 0;
}
