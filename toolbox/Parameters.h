// The program's argument list, searched by switch name ("-name" or "/name", any
// letter case), and TCoder1732, the 17-bit <-> 8-hex-digit code that carries the
// test-map request from the editor to the game.
#pragma once

#include <string>
#include <vector>

class TParameters {
public:
    TParameters() = default;
    TParameters(int argc, const char* const* argv);
    explicit TParameters(std::vector<std::string> args) : Args(std::move(args)) {}

    int Count() const { return static_cast<int>(Args.size()); }
    // The caller keeps index within 0..Count()-1; outside it an empty text is returned.
    std::string Param(int index) const;
    // First entry equal to text, ignoring the case of A-Z; -1 when none.
    int IndexOf(const std::string& text) const;
    bool Delete(int index);
    bool Extract(const std::string& text);
    int FindSwitch(const std::string& name, bool remove);
    std::string SwitchValue(const std::string& name, bool remove);

    // The older lookup that the editor and the repack tool carry: the entry after
    // the one equal to text (whole text, no prefix added); never removes anything.
    std::string ValueAfter(const std::string& text) const;

    const std::vector<std::string>& Items() const { return Args; }

private:
    std::vector<std::string> Args;
};

// The program's parameters. Never null: before start-up it is an empty list.
extern TParameters* Parameters;
// Creates the global parameters from main()'s arguments (start of every program).
void ParametersUnitStart(int argc, const char* const* argv);
void ParametersUnitEnd();

class TCoder1732 {
public:
    // The code of the low 17 bits of value: 8 capital hexadecimal digits.
    std::string Encode(long long value) const;
    // The 17-bit value, or -1 when code is not exactly 8 characters long;
    // raises EConvertError when a character is not a hexadecimal digit.
    int Decode(const std::string& code) const;
};

// The check number both the editor and the game put in the top 7 bits of a
// test-map value (value = check * 1024 + map index).
constexpr int TestMapCheck = 0x5B;

extern TCoder1732* Coder;
void Code1732UnitStart();
void Code1732UnitEnd();
