// Pebblewick: the game's entry point. The units start here in an explicit
// order, each writing its "uses" entry, and end in reverse; in between TMain
// runs the game. Closing the window ends the run through the same shut-down
// (so Pebblewick.cfg is still written) with exit code 2.
#include "Coding.h"
#include "Compressor.h"
#include "FontCollection.h"
#include "Huffman.h"
#include "Image.h"
#include "ImageCollection.h"
#include "InstallFolders.h"
#include "Logger.h"
#include "MusicCollection.h"
#include "PWConfig.h"
#include "PWFolders.h"
#include "PWKeyScript.h"
#include "PWMain.h"
#include "PWSettings.h"
#include "Parameters.h"
#include "PlayerReg.h"
#include "Playlist.h"
#include "QVAudio.h"
#include "QVMouse.h"
#include "QVStream.h"
#include "RLE.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "SetupCommand.h"
#include "Sprite.h"
#include "Units.h"
#include "VEV4HighLevel.h"
#include "VEV4LowLevel.h"
#include "WaveCollection.h"

int main(int argc, char** argv) {
    ParametersUnitStart(argc, argv);
    // The working folder is chosen before the log opens, so that a log that
    // may not go beside the executable goes there; the game moves into it
    // before any of its files is read.
    const TWorkingFolder workingFolder = ChooseWorkingFolder(ShippedPacksFolder(ExecutableFolder()));
    LogWorkingFolder = workingFolder.Folder;
    LoggerUnitStart(TLoggerVersion::V113a);
    EnterWorkingFolder(workingFolder);

    TUnitSequence units;
    units.Add("QVToolbox", "3.39");
    units.Add("QuickSortUnit", "1.01");
    units.Add("Lists", "3.10");
    units.Add("VEV4LowLevelUnit", VEV4LowLevelVersionGame, VEV4LowLevelUnitStart, VEV4LowLevelUnitEnd);
    units.Add("MyZStreamUnit", MyZStreamVersionGame, MyZStreamUnitStart, MyZStreamUnitEnd);
    units.Add("RLEUnit", RLEVersionGame);
    units.Add("HuffmanUnit", HuffmanVersionGame, HuffmanUnitStart, HuffmanUnitEnd);
    units.Add("CodingUnit", CodingVersionGame);
    units.Add("CompressorUnit", CompressorVersionGame, CompressorUnitStart, CompressorUnitEnd);
    units.Add("VEV4MidLevelUnit", VEV4MidLevelVersionGame);
    units.Add("VEV4HighLevelUnit", VEV4HighLevelVersion, VEV4HighLevelUnitStart, VEV4HighLevelUnitEnd);
    units.Add("QVStream", "2.06", QVStreamUnitStart, QVStreamUnitEnd);
    units.Add("RawPictureReaderFASTUnit", "1.01a");
    units.Add("FastPaletteUnit", "1.03");
    units.Add("RawPictureUnit", "1.26b", RawPictureUnitStart);
    units.Add("ImageUnit", "1.09", ImageUnitStart);
    units.Add("QV_SDL", "1.2.0b", QV_SDLUnitStart, QV_SDLUnitEnd);
    units.Add("QVINIFile", "2.13");
    units.Add("QVFonts", "2.38");
    units.Add("FontCollectionUnit", "1.05", FontCollectionUnitStart, FontCollectionUnitEnd);
    units.Add("Code1732Unit", "1.04", Code1732UnitStart, Code1732UnitEnd);
    units.Add("QVAudio", "1.0.0", QVAudioStart, QVAudioEnd);
    units.Add("WaveUnit", "1.01a");
    units.Add("WaveCollectionUnit", "1.54a", WaveCollectionUnitStart, WaveCollectionUnitEnd);
    units.Add("MusicUnit", "1.02");
    units.Add("MusicCollectionUnit", "1.56a", MusicCollectionUnitStart, MusicCollectionUnitEnd);
    units.Add("MaskUnit", "1.00");
    units.Add("ImageCollectionUnit", "2.09b", ImageCollectionUnitStart, ImageCollectionUnitEnd);
    units.Add("PlaylistUnit", "1.00a", PlaylistUnitStart, PlaylistUnitEnd);
    units.Add("StackUnit", "1.02");
    units.Add("QVMouse", "1.01", QVMouseUnitStart, QVMouseUnitEnd);
    units.Add("SetupCommandUnit", "1.07", SetupCommandUnitStart, SetupCommandUnitEnd);
    units.Add("VisualComponentUnit", "1.06");
    units.Add("vcc_EditBox", "3.05a");
    units.Add("vcc_ListBox", "3.03a");
    units.Add("SpriteUnit", "3.15a", SpriteUnitStart);
    units.Add("TileMapUnit", "1.04");
    units.Add("XMapUnit", "1.89");
    units.Add("vcc_Menu", "2.11c");
    units.StartAll();
    // The configuration reads Pebblewick.cfg, the settings Pebblewick.settings; the player registry store comes
    // last and opens Pebblewick.vmu.
    ConfigUnitStart();
    SettingsUnitStart();
    TUnitSequence registry;
    PlayerRegFileName = RegistryFileName;
    registry.Add("PlayerRegistryUnit", "3.03", PlayerRegistryUnitStart, PlayerRegistryUnitEnd);
    registry.StartAll();

    // A closed window (or a video mode that cannot be set) leaves the game
    // by an exception, so that everything below still runs.
    VideoHalt = HaltProgram;
    StartKeyScript();
    int exitCode = 0;
    try {
        TMain game(GameVersion, GameBuild, GameDate);
        game.Run();
    } catch (const TProgramHalt& halt) {
        exitCode = halt.Code;
    }
    StopKeyScript();

    registry.EndAll();
    SettingsUnitEnd();
    ConfigUnitEnd();
    units.EndAll();
    LoggerUnitEnd();
    ParametersUnitEnd();
    return exitCode;
}
