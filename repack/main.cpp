// Boxpress: rewrites one VEV4 archive with every entry compressed.
#include "Logger.h"
#include "Parameters.h"
#include "Units.h"

int main(int argc, char** argv) {
    ParametersUnitStart(argc, argv);
    LoggerUnitStart(TLoggerVersion::V111);

    TUnitSequence units;
    units.Add("QVToolbox", "3.28");
    units.Add("VEV4LowLevelUnit", "1.07");
    units.Add("VEV4MidLevelUnit", "1.08");
    units.Add("CompressorUnit", "1.20");
    units.Add("MyZStreamUnit", "1.01");
    units.Add("RLEUnit", "1.25");
    units.Add("HuffmanUnit", "1.03");
    units.Add("CodingUnit", "1.07");
    units.StartAll();

    units.EndAll();
    LoggerUnitEnd();
    ParametersUnitEnd();
    return 0;
}
