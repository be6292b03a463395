// mapeditor: the map pack editor.
#include "Logger.h"
#include "Parameters.h"
#include "Units.h"

int main(int argc, char** argv) {
    ParametersUnitStart(argc, argv);
    LoggerUnitStart(TLoggerVersion::V111);

    TUnitSequence units;
    units.Add("QVToolbox", "3.28");
    units.Add("Code1732Unit", "1.02", Code1732UnitStart, Code1732UnitEnd);
    units.StartAll();

    units.EndAll();
    LoggerUnitEnd();
    ParametersUnitEnd();
    return 0;
}
