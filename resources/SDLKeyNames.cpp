// The key names of SDL 1.2 and their key codes (the international keys
// WORLD_0 to WORLD_95 are left out; FIRST is an alias of UNKNOWN).
#include "SDLKeyNames.h"

#include <unordered_map>

#include "Toolbox.h"

namespace {
// Each entry is one "NAME=code" line ending in a line break. Both KeyTable and SDLKeyName are
// built from this text, so a key added here is known to both lookups.
const char* const KeyNames =
    "UNKNOWN=0\nFIRST=0\nBACKSPACE=8\nTAB=9\nCLEAR=12\nRETURN=13\nPAUSE=19\nESCAPE=27\n"
    "SPACE=32\nEXCLAIM=33\nQUOTEDBL=34\nHASH=35\nDOLLAR=36\nAMPERSAND=38\nQUOTE=39\nLEFTPAREN=40\n"
    "RIGHTPAREN=41\nASTERISK=42\nPLUS=43\nCOMMA=44\nMINUS=45\nPERIOD=46\nSLASH=47\n0=48\n"
    "1=49\n2=50\n3=51\n4=52\n5=53\n6=54\n7=55\n8=56\n9=57\nCOLON=58\nSEMICOLON=59\nLESS=60\n"
    "EQUALS=61\nGREATER=62\nQUESTION=63\nAT=64\nLEFTBRACKET=91\nBACKSLASH=92\nRIGHTBRACKET=93\n"
    "CARET=94\nUNDERSCORE=95\nBACKQUOTE=96\nA=97\nB=98\nC=99\nD=100\nE=101\nF=102\nG=103\n"
    "H=104\nI=105\nJ=106\nK=107\nL=108\nM=109\nN=110\nO=111\nP=112\nQ=113\nR=114\nS=115\n"
    "T=116\nU=117\nV=118\nW=119\nX=120\nY=121\nZ=122\nDELETE=127\nKP0=256\nKP1=257\nKP2=258\n"
    "KP3=259\nKP4=260\nKP5=261\nKP6=262\nKP7=263\nKP8=264\nKP9=265\nKP_PERIOD=266\nKP_DIVIDE=267\n"
    "KP_MULTIPLY=268\nKP_MINUS=269\nKP_PLUS=270\nKP_ENTER=271\nKP_EQUALS=272\nUP=273\n"
    "DOWN=274\nRIGHT=275\nLEFT=276\nINSERT=277\nHOME=278\nEND=279\nPAGEUP=280\nPAGEDOWN=281\n"
    "F1=282\nF2=283\nF3=284\nF4=285\nF5=286\nF6=287\nF7=288\nF8=289\nF9=290\nF10=291\n"
    "F11=292\nF12=293\nF13=294\nF14=295\nF15=296\nNUMLOCK=300\nCAPSLOCK=301\nSCROLLOCK=302\n"
    "RSHIFT=303\nLSHIFT=304\nRCTRL=305\nLCTRL=306\nRALT=307\nLALT=308\nRMETA=309\nLMETA=310\n"
    "LSUPER=311\nRSUPER=312\nMODE=313\nCOMPOSE=314\nHELP=315\nPRINT=316\nSYSREQ=317\nBREAK=318\n"
    "MENU=319\nPOWER=320\nEURO=321\n";

// Upper-case name -> code text, built once from the table.
const std::unordered_map<std::string, std::string>& KeyTable() {
    // The table is built on the first call only, and C++ runs this static initialisation once even
    // with several threads. Each line is split at its first "=": "ESCAPE=27" maps "ESCAPE" to
    // "27". A line without "=" is skipped, and for a repeated name emplace keeps the first one.
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> t;
        const std::string text = KeyNames;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t eq = line.find('=');
            if (eq != std::string::npos) t.emplace(UpperCase(line.substr(0, eq)), line.substr(eq + 1));
            // The final line break puts start exactly at the end of the text, which ends the loop
            // without reading an empty last line.
            start = end + 1;
        }
        return t;
    }();
    return table;
}
}  // namespace

const std::string& SDLKeyNamesText() {
    static const std::string text = KeyNames;
    return text;
}

std::string SDLKeyCode(const std::string& name) {
    const auto& table = KeyTable();
    const auto it = table.find(UpperCase(name));
    // Names are matched after upper-casing, so "escape" and "Escape" both give "27"; an unknown
    // name gives empty text.
    return it == table.end() ? std::string() : it->second;
}

std::string SDLKeyName(int code) {
    static const std::unordered_map<int, std::string> names = [] {
        std::unordered_map<int, std::string> n;
        for (const auto& [name, value] : KeyTable())
            if (name != "FIRST") n.emplace(std::stoi(value), name);
        return n;
    }();
    const auto it = names.find(code);
    return it == names.end() ? std::string() : it->second;
}
