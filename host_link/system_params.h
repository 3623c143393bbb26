#pragma once
// The back office's settings: the first row of table Important, read anew each time a
// shelf–goods window is shown.

#include <QString>

namespace vorbel {

struct TSystemParams {
    QString shopno;
    QString p1;
    int p2 = 0;
    QString SPFlag;
    QString PLFlag;
    QString DHFlag;
    int LogSaveMonth = 0;
    QString ShopMode;
    int DJNum = 0;
    QString CheckBarCode;
    QString IsLxKc;
    int PrintRpt = 0;   // printing and report design are allowed only when it is 1
    int PrtRptMode = 0; // print kind 0, 1 or 2
    int Iprecision = 0;
    int Rprecision = 0; // decimals of retail prices
    int Mprecision = 0;
    int Nprecision = 0;
    QString SysType;
};

// The values of the last read (empty texts and zeros before the first one).
TSystemParams &SystemParams();

// Reads SystemParams anew (an empty SysType becomes "0"). A failure raises its error, for the
// window that reads them to show: the values read before the failing column keep their new
// values, the others (and SysType's default) their old ones.
void LoadSystemParams();

} // namespace vorbel
