// mapeditor: the map pack editor.
#include <QApplication>

#include "Logger.h"
#include "MainForm.h"
#include "Parameters.h"
#include "Units.h"

int main(int argc, char** argv) {
    ParametersUnitStart(argc, argv);
    LoggerUnitStart(TLoggerVersion::V111);

    TUnitSequence units;
    units.Add("QVToolbox", "3.28");
    units.Add("Code1732Unit", "1.02", Code1732UnitStart, Code1732UnitEnd);
    units.StartAll();

    int result = 0;
    {
        QApplication app(argc, argv);
        TMainForm form;
        form.show();
        // "mapeditor FILE.pw" opens that pack.
        const std::string file = PackFileArgument(Parameters->Items());
        // Without a pack argument the editor starts with nothing open.
        if (!file.empty()) form.OpenFile(file);
        result = app.exec();
    }

    units.EndAll();
    LoggerUnitEnd();
    ParametersUnitEnd();
    return result;
}
